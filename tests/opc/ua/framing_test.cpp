// The transport: frames cut from a byte stream whatever the read sizes, requests split into
// chunks and put together again, and the bounds on sizes and counts from the wire.

#include <gtest/gtest.h>

#include "opc/ua/binary.h"
#include "opc/ua/endpointurl.h"
#include "opc/ua/framing.h"

namespace opc::ua {
namespace {

// Runs `stream` through the reader in pieces of `step` bytes and assembles every message.
struct Reassembled {
  // The first code other than Good from the reader, the chunk parser or the assembler; processing
  // stops there.
  StatusCode status = status::Good;
  std::vector<QByteArray> bodies;
  // One entry per parsed chunk, not per message, and recorded before the assembler accepts or
  // refuses the chunk.
  std::vector<std::uint32_t> sequenceNumbers;
};
Reassembled reassemble(const QByteArray& stream, qsizetype step, std::uint32_t maxMessage,
                       std::uint32_t maxChunks) {
  Reassembled out;
  FrameReader reader(65536);
  ChunkAssembler assembler(maxMessage, maxChunks);
  // The last piece may be shorter than `step`, hence the minimum below.
  for (qsizetype at = 0; at < stream.size() && out.status == status::Good; at += step) {
    reader.append(stream.constData() + at, static_cast<size_t>(std::min(step, stream.size() - at)));
    // One append can complete several frames or none, so frames are taken until the reader has no
    // whole one left. Errors leave this loop too, and the outer condition then ends the run.
    for (;;) {
      Frame frame;
      bool have = false;
      out.status = reader.next(frame, have);
      if (out.status != status::Good || !have) break;
      SecureChunk chunk;
      out.status = parseSecureChunk(frame, chunk);
      if (out.status != status::Good) break;
      out.sequenceNumbers.push_back(chunk.sequenceNumber);
      QByteArray body;
      bool complete = false;
      out.status = assembler.add(chunk, body, complete);
      if (out.status != status::Good) break;
      if (complete) out.bodies.push_back(body);
    }
  }
  return out;
}

QByteArray join(const std::vector<QByteArray>& chunks) {
  QByteArray all;
  for (const QByteArray& c : chunks) all.append(c);
  return all;
}

QByteArray pattern(qsizetype n) {
  QByteArray b(n, Qt::Uninitialized);
  // The values repeat every 256 bytes. A full 8192-byte chunk carries 8168 body bytes, not a
  // multiple of 256, so swapping two chunks changes the result.
  for (qsizetype i = 0; i < n; ++i) b[i] = static_cast<char>(i * 31 + 7);
  return b;
}

TEST(UaFraming, ChunksSplitAndReassembleAtAnyReadSize) {
  struct Case {
    qsizetype bodySize;
    std::uint32_t chunkSize;
    size_t chunks;
  };
  // Each chunk has 24 bytes of headers, so 8192 leaves 8168 for the body: that size fits one chunk
  // and 8169 needs two. 200000 bytes need 25 chunks of 8168, or 4 of 65512. An empty body still
  // takes one chunk.
  const Case cases[] = {{0, 8192, 1},         {100, 8192, 1},     {8192 - 24, 8192, 1},
                        {8192 - 23, 8192, 2}, {200000, 8192, 25}, {200000, 65536, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodySize);
    const QByteArray body = pattern(c.bodySize);
    std::uint32_t sequence = 41;
    const auto chunks = buildSymmetricChunks("MSG", 7, 1, sequence, 3, body, c.chunkSize);
    EXPECT_EQ(chunks.size(), c.chunks);
    // The counter is passed by reference and ends at the last number used: 25 chunks starting at
    // 41 leave it at 65.
    EXPECT_EQ(sequence, 41 + c.chunks - 1);
    for (const QByteArray& chunk : chunks) EXPECT_LE(chunk.size(), c.chunkSize);
    // Steps of 1 and 7 cut through the headers, while 1 << 20 hands over the whole stream in one
    // append.
    for (qsizetype step : {qsizetype{1}, qsizetype{7}, qsizetype{4096}, qsizetype{1 << 20}}) {
      const Reassembled r = reassemble(join(chunks), step, 16 << 20, 4096);
      ASSERT_EQ(r.status, status::Good);
      ASSERT_EQ(r.bodies.size(), 1u);
      EXPECT_EQ(r.bodies.front(), body);
      EXPECT_EQ(r.sequenceNumbers.front(), 41u);
    }
  }
}

TEST(UaFraming, AssemblerBoundsAndAborts) {
  const QByteArray body = pattern(100000);
  std::uint32_t sequence = 1;
  // 100000 bytes at 8168 per chunk make 13 chunks, well over the limit of 5 tested next.
  const auto chunks = buildSymmetricChunks("MSG", 7, 1, sequence, 3, body, 8192);
  // More chunks than announced, and more bytes than announced: the request fails.
  EXPECT_EQ(reassemble(join(chunks), 4096, 16 << 20, 5).status, status::BadResponseTooLarge);
  // With the chunk count unlimited, the byte limit acts alone: six chunks hold 49008 bytes and the
  // seventh passes 50000.
  EXPECT_EQ(reassemble(join(chunks), 4096, 50000, 0).status, status::BadResponseTooLarge);
  EXPECT_EQ(reassemble(join(chunks), 4096, 0, 0).status, status::Good);  // 0: no limit

  // An abort chunk ends the message with its own code, and the next message is unaffected.
  QByteArray abortBody;
  // An abort chunk's body is a status code followed by a reason string.
  BinaryWriter w(abortBody);
  w.write(status::BadTcpMessageTooLarge);
  w.writeString("too big");
  auto aborted = buildSymmetricChunks("MSG", 7, 1, sequence, 3, abortBody, 8192);
  // The fourth byte is the chunk type, and 'A' in place of 'F' makes this an abort. It carries
  // request id 3 like the chunks above, which ties it to the message it ends.
  aborted.front()[3] = 'A';
  // With just the first of the 13 chunks sent, the message is still open when the abort arrives.
  const QByteArray first = chunks.front();
  QByteArray stream = first + aborted.front();
  std::uint32_t s2 = 1;
  stream += join(buildSymmetricChunks("MSG", 7, 1, s2, 5, "next", 8192));
  FrameReader reader(65536);
  reader.append(stream.constData(), static_cast<size_t>(stream.size()));
  ChunkAssembler assembler(1 << 20, 100);
  std::vector<StatusCode> results;
  for (;;) {
    Frame f;
    bool have = false;
    // The abort is no error for the reader or the chunk parser, so both must stay Good; its code
    // comes from the assembler.
    ASSERT_EQ(reader.next(f, have), status::Good);
    if (!have) break;
    SecureChunk c;
    ASSERT_EQ(parseSecureChunk(f, c), status::Good);
    QByteArray out;
    bool complete = false;
    const StatusCode s = assembler.add(c, out, complete);
    // An intermediate chunk gives Good without completing anything and is skipped, which leaves
    // one result per message.
    if (s != status::Good || complete) results.push_back(s);
  }
  EXPECT_EQ(results, (std::vector<StatusCode>{status::BadTcpMessageTooLarge, status::Good}));
  EXPECT_EQ(assembler.openMessages(), 0u);  // the aborted message's first chunk is gone
}

TEST(UaFraming, FrameHeadersOutsideTheBoundsAreRefused) {
  struct Case {
    const char* name;
    QByteArray header;
    StatusCode expected;
  };
  // Sizes are little endian: the first is 4, less than the 8-byte header, and the second is
  // 0x00010001, or 65537, one above the reader's 65536. No body follows, so the refusal has to
  // come from the header alone.
  const Case cases[] = {
      {"size below the header", QByteArray("MSGF\x04\x00\x00\x00", 8),
       status::BadTcpMessageTooLarge},
      {"size above our buffer", QByteArray("MSGF\x01\x00\x01\x00", 8),
       status::BadTcpMessageTooLarge},
      {"size of 4 GB", QByteArray("MSGF\xFF\xFF\xFF\xFF", 8), status::BadTcpMessageTooLarge},
      {"unknown chunk type", QByteArray("MSGX\x10\x00\x00\x00", 8),
       status::BadTcpMessageTypeInvalid},
  };
  for (const Case& c : cases) {
    FrameReader reader(65536);
    reader.append(c.header.constData(), 8);
    Frame f;
    bool have = false;
    EXPECT_EQ(reader.next(f, have), c.expected) << c.name;
    EXPECT_FALSE(have);
  }
  // An unknown message type is cut as a frame but is no secure chunk.
  FrameReader reader(65536);
  // The reader checks the size, here 12, and the chunk type 'F'; the message type is left to
  // parseSecureChunk.
  const QByteArray hel("XYZF\x0C\x00\x00\x00\x01\x00\x00\x00", 12);
  reader.append(hel.constData(), 12);
  Frame f;
  bool have = false;
  ASSERT_EQ(reader.next(f, have), status::Good);
  ASSERT_TRUE(have);
  SecureChunk c;
  EXPECT_EQ(parseSecureChunk(f, c), status::BadTcpMessageTypeInvalid);
}

TEST(UaFraming, AcknowledgeBelowTheMinimumIsRefused) {
  TransportLimits limits;
  QByteArray ack;
  BinaryWriter w(ack);
  // Just the receive buffer, 4096, is under the protocol's minimum of 8192. The decoder takes the
  // body without the 8-byte frame header.
  for (std::uint32_t v : {0u, 4096u, 65536u, 0u, 0u}) w.write(v);
  EXPECT_FALSE(decodeAcknowledge(ack, limits));
  QByteArray good;
  BinaryWriter g(good);
  for (std::uint32_t v : {0u, 65536u, 65536u, 16777216u, 256u}) g.write(v);
  ASSERT_TRUE(decodeAcknowledge(good, limits));
  EXPECT_EQ(limits.maxChunkCount, 256u);
}

TEST(UaEndpointUrl, HostsAndUrls) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    std::uint16_t port;
    const char* url;
  };
  const Case cases[] = {
      {"opc.tcp://127.0.0.1:48400", true, "127.0.0.1", 48400, "opc.tcp://127.0.0.1:48400"},
      {"opc.tcp://plc/UA/Server", true, "plc", 4840, "opc.tcp://plc/UA/Server"},
      {"plc", true, "plc", 4840, "opc.tcp://plc:4840"},
      {"plc:4841", true, "plc", 4841, "opc.tcp://plc:4841"},
      {"opc.tcp://[::1]:4850", true, "::1", 4850, "opc.tcp://[::1]:4850"},
      {"", false, "", 0, ""},
      {"opc.tcp://:4840", false, "", 0, ""},
      {"plc:0", false, "", 0, ""},
      {"plc:70000", false, "", 0, ""},
      {"plc:x", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    EndpointUrl e;
    ASSERT_EQ(parseEndpointUrl(c.text, e), c.ok) << c.text;
    // After a refusal the contents of `e` are not examined, so the host, port and URL in those
    // rows are placeholders.
    if (!c.ok) continue;
    EXPECT_EQ(e.host, QByteArray(c.host)) << c.text;
    EXPECT_EQ(e.port, c.port) << c.text;
    EXPECT_EQ(e.url, QByteArray(c.url)) << c.text;
  }
}

}  // namespace
}  // namespace opc::ua
