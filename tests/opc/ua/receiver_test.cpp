// The receiving half of a connection: real server bytes are understood, and a server breaking
// the channel's rules (channel id, sequence numbers, order of ACK) breaks the stream.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "opc/ua/binary.h"
#include "opc/ua/receiver.h"
#include "opc/ua/services.h"

namespace opc::ua {
namespace {

QByteArray ack() {
  QByteArray f("ACKF\x1C\x00\x00\x00", 8);
  BinaryWriter w(f);
  for (std::uint32_t v : {0u, 65536u, 65536u, 0u, 0u}) w.write(v);
  return f;
}

QByteArray message(std::uint32_t channel, std::uint32_t sequence, std::uint32_t requestId) {
  ReadResponse read;
  read.results.resize(1);
  read.results[0].mask = DataValue::HasValue;
  read.results[0].value = Variant::int32(42);
  const auto chunks = buildSymmetricChunks("MSG", channel, 1, sequence, requestId,
                                           encodeResponse(ResponseHeader{}, read), 65536);
  return chunks.front();
}

QByteArray open(std::uint32_t channel, std::uint32_t sequence) {
  OpenSecureChannelResponse r;
  r.channelId = channel;
  r.tokenId = 1;
  r.revisedLifetime = 60000;
  QByteArray body;
  BinaryWriter w(body);
  w.write(NodeId::numericId(0, OpenSecureChannelResponse::kTypeId));
  encodeResponseHeader(w, ResponseHeader{});
  w.write(r.serverProtocolVersion);
  w.write(r.channelId);
  w.write(r.tokenId);
  w.write(r.createdAt);
  w.write(r.revisedLifetime);
  w.writeString(QByteArray());
  return buildOpenChunk(channel, sequence, 1, body);
}

TEST(UaReceiver, RulesOfTheChannel) {
  struct Case {
    const char* name;
    QByteArray stream;
    StatusCode expected;
    size_t messages;
  };
  const Case cases[] = {
      {"ack, open, two messages", ack() + open(5, 1) + message(5, 2, 2) + message(5, 3, 3),
       status::Good, 3},
      {"message before ack", message(5, 2, 2), status::BadTcpMessageTypeInvalid, 0},
      {"second ack", ack() + ack(), status::BadTcpMessageTypeInvalid, 0},
      {"message of another channel", ack() + open(5, 1) + message(6, 2, 2),
       status::BadSecureChannelIdInvalid, 1},
      {"message before the channel is open", ack() + message(5, 1, 2),
       status::BadSecureChannelIdInvalid, 0},
      {"renewal with another channel id", ack() + open(5, 1) + open(6, 2),
       status::BadSecureChannelIdInvalid, 1},
      {"sequence number skipped", ack() + open(5, 1) + message(5, 3, 2),
       status::BadSequenceNumberInvalid, 1},
      {"sequence number repeated", ack() + open(5, 1) + message(5, 1, 2),
       status::BadSequenceNumberInvalid, 1},
      {"sequence number wraps", ack() + open(5, 4294966271u) + message(5, 1, 2), status::Good, 2},
  };
  for (const Case& c : cases) {
    ChannelReceiver receiver;
    std::vector<ChannelReceiver::Message> finished;
    EXPECT_EQ(receiver.feed(c.stream.constData(), static_cast<size_t>(c.stream.size()), finished),
              c.expected)
        << c.name;
    EXPECT_EQ(finished.size(), c.messages) << c.name;
  }
}

// Every seed of the fuzz corpus was received from the test server: all of it must be understood.
TEST(UaReceiver, BytesReceivedFromTheServerDecode) {
  const QDir corpus(QStringLiteral(STENDOR_OPCUA_CORPUS));
  const QStringList seeds = corpus.entryList({"seed-*.bin"}, QDir::Files);
  ASSERT_FALSE(seeds.isEmpty());
  for (const QString& name : seeds) {
    SCOPED_TRACE(name.toStdString());
    QFile f(corpus.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ChannelReceiver receiver;
    std::vector<ChannelReceiver::Message> finished;
    const StatusCode s =
        receiver.feed(bytes.constData(), static_cast<size_t>(bytes.size()), finished);
    // The stream ends with the server's answer to CloseSession, or with its closing the channel.
    EXPECT_TRUE(s == status::Good || s == status::BadSecureChannelClosed) << statusName(s);
    ASSERT_GE(finished.size(), 3u);  // open, create and activate at least
    for (const ChannelReceiver::Message& m : finished) {
      EXPECT_EQ(m.status, status::Good);
      // Publish requests still queued when the subscription was deleted are answered
      // BadNoSubscription; every other response is a success.
      const StatusCode result = decodeAnyResponse(m.body);
      EXPECT_TRUE(result == status::Good || result == status::BadNoSubscription)
          << m.requestId << " " << statusName(result);
    }
  }
}

}  // namespace
}  // namespace opc::ua
