/*
 * Turns requests into transport frames and a received byte stream back into message bodies.
 * Inbound bytes pass through FrameReader, which cuts whole frames, then parseSecureChunk, which
 * reads the channel headers, then ChunkAssembler, which joins bodies by request id. Outbound
 * frames start with a zero size that is patched once the frame is complete. Channel ids and
 * sequence numbers are only read here; checking them is left to the caller.
 */
#include "opc/ua/framing.h"

#include <QtEndian>
#include <algorithm>

#include "opc/ua/binary.h"
#include "opc/ua/services.h"

namespace opc::ua {

namespace {
// Channel id, token id, sequence number, request id.
constexpr std::uint32_t kSymmetricOverhead = kTransportHeaderSize + 4 + 4 + 8;

void writeHeader(BinaryWriter& w, const char* type, char chunkType) {
  w.writeBytes(type, 3);
  w.write(static_cast<std::uint8_t>(chunkType));
  w.write(std::uint32_t{0});  // size, patched at the end
}

// Offset 4 follows the three type letters and the chunk letter. The size counts the header too, so
// this must run after the last write.
void patchSize(QByteArray& frame) {
  BinaryWriter(frame).patchUInt32(4, static_cast<std::uint32_t>(frame.size()));
}
}  // namespace

QByteArray encodeHello(const TransportLimits& ours, const QByteArray& endpointUrl) {
  QByteArray frame;
  BinaryWriter w(frame);
  writeHeader(w, "HEL", 'F');
  w.write(ours.protocolVersion);
  w.write(ours.receiveBufferSize);
  w.write(ours.sendBufferSize);
  w.write(ours.maxMessageSize);
  w.write(ours.maxChunkCount);
  w.writeString(endpointUrl);
  patchSize(frame);
  return frame;
}

// Fields are stored as they are read, so a false return can leave the limits partly overwritten.
bool decodeAcknowledge(const QByteArray& payload, TransportLimits& server) {
  BinaryReader r(payload);
  return r.read(server.protocolVersion) && r.read(server.receiveBufferSize) &&
         r.read(server.sendBufferSize) && r.read(server.maxMessageSize) &&
         r.read(server.maxChunkCount) && server.receiveBufferSize >= kMinBufferSize &&
         server.sendBufferSize >= kMinBufferSize;
}

bool decodeError(const QByteArray& payload, StatusCode& code, QByteArray& reason) {
  BinaryReader r(payload, DecodeLimits{4096, 0, 0});
  if (!r.read(code)) return false;
  if (!r.readString(reason)) reason = QByteArray();  // the code alone is enough
  return true;
}

void FrameReader::append(const char* data, size_t size) {
  // Drop what was consumed before growing, so the buffer stays about one frame large.
  if (pos_ > 0 && pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ > 65536) {
    // Waiting for more than 65536 consumed bytes saves moving the rest down after each small
    // frame.
    buffer_.remove(0, pos_);
    pos_ = 0;
  }
  buffer_.append(data, static_cast<qsizetype>(size));
}

StatusCode FrameReader::next(Frame& out, bool& have) {
  have = false;
  if (buffered() < kTransportHeaderSize) return status::Good;
  const char* p = buffer_.constData() + pos_;
  const std::uint32_t size = qFromLittleEndian<std::uint32_t>(p + 4);
  // Checked before waiting for the body, so a header announcing too much fails at once instead of
  // filling the buffer. Errors leave pos_ where it is, so another call meets the same frame again.
  if (size < kTransportHeaderSize || size > maxFrameSize_) return status::BadTcpMessageTooLarge;
  const char chunkType = p[3];
  if (chunkType != 'F' && chunkType != 'C' && chunkType != 'A')
    return status::BadTcpMessageTypeInvalid;
  if (buffered() < size) return status::Good;
  std::copy(p, p + 3, out.type);
  out.chunkType = chunkType;
  out.payload = QByteArray(p + kTransportHeaderSize, size - kTransportHeaderSize);
  pos_ += size;
  have = true;
  return status::Good;
}

StatusCode parseSecureChunk(const Frame& frame, SecureChunk& out) {
  out = SecureChunk();
  out.chunkType = frame.chunkType;
  BinaryReader r(frame.payload);
  if (!r.read(out.channelId)) return status::BadDecodingError;
  if (frame.is("OPN")) {
    out.isOpen = true;
    // With SecurityPolicy None both are null; anything present is read and ignored.
    QByteArray certificate, thumbprint;
    if (!r.readString(out.securityPolicyUri) || !r.readString(certificate) ||
        !r.readString(thumbprint))
      return status::BadDecodingError;
  } else if (frame.is("MSG") || frame.is("CLO")) {
    if (!r.read(out.tokenId)) return status::BadDecodingError;
  } else {
    return status::BadTcpMessageTypeInvalid;
  }
  if (!r.read(out.sequenceNumber) || !r.read(out.requestId)) return status::BadDecodingError;
  out.body = frame.payload.mid(static_cast<qsizetype>(r.position()));
  return status::Good;
}

StatusCode ChunkAssembler::add(const SecureChunk& chunk, QByteArray& body, bool& complete) {
  complete = false;
  auto it = partial_.find(chunk.requestId);
  if (chunk.chunkType == 'A') {
    if (it != partial_.end()) {
      buffered_ -= static_cast<size_t>(it->second.body.size());
      partial_.erase(it);
    }
    StatusCode code = status::BadCommunicationError;
    QByteArray reason;
    // An abort with an unreadable or good code must still fail the request: a good result with
    // `complete` unset would mean waiting for more.
    if (!decodeError(chunk.body, code, reason) || isGood(code))
      code = status::BadCommunicationError;
    return code;
  }
  const size_t limit = maxMessageSize_ ? maxMessageSize_ : SIZE_MAX;
  const size_t before = it == partial_.end() ? 0 : static_cast<size_t>(it->second.body.size());
  const std::uint32_t chunks = (it == partial_.end() ? 0 : it->second.chunks) + 1;
  // The second test counts the bytes held for all open requests. With a limit of 100 and 60 bytes
  // held for request 7, a 50-byte chunk of request 8 passes the first test but makes 110 here, so
  // request 8 fails and request 7 stays.
  if (before + static_cast<size_t>(chunk.body.size()) > limit ||
      buffered_ + static_cast<size_t>(chunk.body.size()) > limit ||
      (maxChunkCount_ && chunks > maxChunkCount_)) {
    if (it != partial_.end()) {
      buffered_ -= before;
      partial_.erase(it);
    }
    return status::BadResponseTooLarge;
  }
  if (chunk.chunkType == 'F') {
    if (it == partial_.end()) {
      body = chunk.body;
    } else {
      body = std::move(it->second.body);
      body.append(chunk.body);
      // The final chunk was never added to buffered_, so only the earlier bytes come off.
      buffered_ -= before;
      partial_.erase(it);
    }
    complete = true;
    return status::Good;
  }
  Partial& p = partial_[chunk.requestId];
  p.body.append(chunk.body);
  p.chunks = chunks;
  buffered_ += static_cast<size_t>(chunk.body.size());
  return status::Good;
}

// A counter at 0 moves to 1; 4294966270 gives 4294966271, and that or anything higher gives 1.
std::uint32_t nextSequenceNumber(std::uint32_t n) {
  return n >= 4294966271u ? 1 : n + 1;
}

std::vector<QByteArray> buildSymmetricChunks(const char* type, std::uint32_t channelId,
                                             std::uint32_t tokenId, std::uint32_t& sequenceNumber,
                                             std::uint32_t requestId, const QByteArray& body,
                                             std::uint32_t maxChunkSize) {
  // The headers take 24 bytes, so 8192-byte chunks hold 8168 each and a 20000-byte body is cut
  // into 8168, 8168 and 3664. Raising the size to the minimum first keeps the unsigned subtraction
  // from wrapping.
  const qsizetype room =
      static_cast<qsizetype>(std::max(maxChunkSize, kMinBufferSize) - kSymmetricOverhead);
  std::vector<QByteArray> chunks;
  qsizetype offset = 0;
  // The body runs at least once, so an empty request still yields one final chunk.
  do {
    const qsizetype part = std::min(room, body.size() - offset);
    const bool last = offset + part >= body.size();
    QByteArray frame;
    frame.reserve(kSymmetricOverhead + part);
    BinaryWriter w(frame);
    writeHeader(w, type, last ? 'F' : 'C');
    w.write(channelId);
    w.write(tokenId);
    w.write(sequenceNumber);
    w.write(requestId);
    w.writeBytes(body.constData() + offset, static_cast<size_t>(part));
    patchSize(frame);
    chunks.push_back(std::move(frame));
    offset += part;
    // Not stepped after the last chunk: three chunks starting at 10 leave 12, and the caller steps
    // before its next message.
    if (!last) sequenceNumber = nextSequenceNumber(sequenceNumber);
  } while (offset < body.size());
  return chunks;
}

// Writes the policy and two empty strings where a MSG chunk has its token id. The body goes into a
// single final chunk whatever its length.
QByteArray buildOpenChunk(std::uint32_t channelId, std::uint32_t sequenceNumber,
                          std::uint32_t requestId, const QByteArray& body) {
  QByteArray frame;
  BinaryWriter w(frame);
  writeHeader(w, "OPN", 'F');
  w.write(channelId);
  w.writeString(kSecurityPolicyNone);
  w.writeString(QByteArray());  // sender certificate
  w.writeString(QByteArray());  // receiver thumbprint
  w.write(sequenceNumber);
  w.write(requestId);
  w.writeBytes(body.constData(), static_cast<size_t>(body.size()));
  patchSize(frame);
  return frame;
}

}  // namespace opc::ua
