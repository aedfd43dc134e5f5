// The transport layer: HEL/ACK/ERR, cutting chunks out of the byte stream, the secure
// conversation headers (SecurityPolicy None), splitting requests into chunks and putting
// responses together again. Every size comes from the wire and is checked before use.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <map>
#include <vector>

#include "opc/ua/statuscodes.h"

namespace opc::ua {

inline constexpr std::uint32_t kMinBufferSize = 8192;
inline constexpr std::uint32_t kTransportHeaderSize = 8;

// What one side of a connection accepts (HEL from us, ACK from the server).
struct TransportLimits {
  std::uint32_t protocolVersion = 0;
  std::uint32_t receiveBufferSize = 65536;
  std::uint32_t sendBufferSize = 65536;
  std::uint32_t maxMessageSize = 16 * 1024 * 1024;  // 0: no limit
  std::uint32_t maxChunkCount = 4096;               // 0: no limit
};

QByteArray encodeHello(const TransportLimits& ours, const QByteArray& endpointUrl);
// ACK's fields; false when they do not decode or offer buffers below the minimum.
bool decodeAcknowledge(const QByteArray& payload, TransportLimits& server);
// ERR's code and reason.
bool decodeError(const QByteArray& payload, StatusCode& code, QByteArray& reason);

// One transport frame: its three-letter type, chunk type ('F', 'C', 'A') and what follows the
// eight-byte header.
struct Frame {
  char type[3] = {0, 0, 0};
  char chunkType = 0;
  QByteArray payload;
  bool is(const char* t) const { return type[0] == t[0] && type[1] == t[1] && type[2] == t[2]; }
};

// Cuts frames from received bytes. A frame larger than `maxFrameSize` (our receive buffer) or
// smaller than its header is a protocol error: the stream cannot be trusted after it.
class FrameReader {
 public:
  explicit FrameReader(std::uint32_t maxFrameSize) : maxFrameSize_(maxFrameSize) {}
  void append(const char* data, size_t size);
  // Good and `have` when a frame was cut; Good and !have when more bytes are needed.
  StatusCode next(Frame& out, bool& have);
  size_t buffered() const { return static_cast<size_t>(buffer_.size() - pos_); }

 private:
  std::uint32_t maxFrameSize_;
  QByteArray buffer_;
  qsizetype pos_ = 0;
};

// An OPN, MSG or CLO chunk with its headers read.
struct SecureChunk {
  char chunkType = 0;
  bool isOpen = false;
  std::uint32_t channelId = 0;
  std::uint32_t tokenId = 0;     // symmetric header (MSG, CLO)
  QByteArray securityPolicyUri;  // asymmetric header (OPN)
  std::uint32_t sequenceNumber = 0;
  std::uint32_t requestId = 0;
  QByteArray body;
};
StatusCode parseSecureChunk(const Frame& frame, SecureChunk& out);

// Puts message bodies together from their chunks, per request id. Bounds: the message size and
// chunk count we announced, and the same total over all messages still open.
class ChunkAssembler {
 public:
  ChunkAssembler(std::uint32_t maxMessageSize, std::uint32_t maxChunkCount)
      : maxMessageSize_(maxMessageSize), maxChunkCount_(maxChunkCount) {}
  // Good and `complete` with the whole body; Good and !complete while waiting for more; a bad
  // code ends that request: an abort chunk's own code, or BadResponseTooLarge /
  // BadEncodingLimitsExceeded for a message beyond the bounds.
  StatusCode add(const SecureChunk& chunk, QByteArray& body, bool& complete);
  size_t openMessages() const { return partial_.size(); }

 private:
  struct Partial {
    QByteArray body;
    std::uint32_t chunks = 0;
  };
  std::uint32_t maxMessageSize_;
  std::uint32_t maxChunkCount_;
  std::map<std::uint32_t, Partial> partial_;
  size_t buffered_ = 0;
};

// The sequence number that follows `n` (it wraps to 1 below 1024 after 4294966271).
std::uint32_t nextSequenceNumber(std::uint32_t n);

// MSG or CLO chunks of at most `maxChunkSize` bytes for one request, numbered from
// `sequenceNumber` on (which is left at the last number used).
std::vector<QByteArray> buildSymmetricChunks(const char* type, std::uint32_t channelId,
                                             std::uint32_t tokenId, std::uint32_t& sequenceNumber,
                                             std::uint32_t requestId, const QByteArray& body,
                                             std::uint32_t maxChunkSize);
// One OPN chunk with SecurityPolicy None.
QByteArray buildOpenChunk(std::uint32_t channelId, std::uint32_t sequenceNumber,
                          std::uint32_t requestId, const QByteArray& body);

}  // namespace opc::ua
