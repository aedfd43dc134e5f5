/*
 * Runs one channel from connecting through HEL/ACK and OPN to MSG traffic, token renewals and CLO.
 * Sending registers a request id as outstanding; pump reads the socket, feeds the receiver and
 * files finished messages under their ids, and receive hands them out. Answers can therefore
 * arrive in another order than the requests, or during a renewal, without being lost. A failure
 * that breaks the stream closes the socket, and its code is kept for later calls to report.
 */
#include "opc/ua/securechannel.h"

#include <algorithm>

#include "opc/ua/services.h"

namespace opc::ua {

namespace {
constexpr size_t kReceiveBlock = 65536;
}

// Keeping the code in broken_ lets later calls return the original cause rather than a plain
// "closed".
StatusCode SecureChannel::fail(StatusCode code) {
  broken_ = code;
  socket_.close();
  channelId_ = 0;
  return code;
}

StatusCode SecureChannel::open(const EndpointUrl& endpoint, const ChannelOptions& options,
                               Deadline deadline) {
  // Comes first because the CLO for an old channel still needs its ids and socket. The new
  // receiver then starts without an ACK, a channel id or a sequence number from the old
  // connection.
  close();
  options_ = options;
  broken_ = status::Good;
  outstanding_.clear();
  arrived_.clear();
  receiver_ = ChannelReceiver(options.limits);
  StatusCode s = socket_.connect(endpoint.host, endpoint.port, deadline);
  if (s != status::Good) return s;
  const QByteArray hello = encodeHello(options.limits, endpoint.url);
  s = socket_.sendAll(hello.constData(), static_cast<size_t>(hello.size()), deadline);
  if (s != status::Good) return fail(s);
  // OPN has to wait for the ACK, as the receiver rejects secure chunks before it and the server's
  // limits come with it.
  while (!receiver_.acknowledged()) {
    s = pump(deadline);
    if (s != status::Good) return fail(s);
  }
  std::uint32_t requestId = 0;
  s = sendOpen(0, requestId, deadline);
  if (s != status::Good) return fail(s);
  s = finishOpen(requestId, deadline);
  return s == status::Good ? s : fail(s);
}

void SecureChannel::close() {
  if (isOpen()) {
    QByteArray request =
        encodeRequest(RequestHeader{{}, currentDateTime(), 0, 0, 0}, CloseSecureChannelRequest{});
    sendSequence_ = nextSequenceNumber(sendSequence_);
    // Minimum-size chunks fit any server whose ACK was accepted. Sending is best effort: results
    // are ignored, no answer is awaited, and each chunk gets at most 200 ms.
    const auto chunks = buildSymmetricChunks("CLO", channelId_, tokenId_, sendSequence_,
                                             ++nextRequestId_, request, kMinBufferSize);
    for (const QByteArray& c : chunks)
      socket_.sendAll(c.constData(), static_cast<size_t>(c.size()), deadlineIn(200));
  }
  socket_.close();
  channelId_ = 0;
  tokenId_ = 0;
  outstanding_.clear();
  arrived_.clear();
}

StatusCode SecureChannel::sendOpen(std::int32_t requestType, std::uint32_t& requestId,
                                   Deadline deadline) {
  OpenSecureChannelRequest open;
  open.requestType = requestType;
  open.requestedLifetime = options_.requestedLifetimeMs;
  // What is left of the deadline goes out as the timeout hint. Below it is held at 0, since -5
  // cast to unsigned would become 4294967291.
  const auto timeout =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  const QByteArray body = encodeRequest(
      RequestHeader{{},
                    currentDateTime(),
                    0,
                    0,
                    static_cast<std::uint32_t>(std::max<long long>(0, timeout.count()))},
      open);
  requestId = ++nextRequestId_;
  sendSequence_ = nextSequenceNumber(sendSequence_);
  const QByteArray chunk = buildOpenChunk(channelId_, sendSequence_, requestId, body);
  // Must be registered before anything is read, or pump would drop the answer as unwanted.
  outstanding_.insert(requestId);
  return socket_.sendAll(chunk.constData(), static_cast<size_t>(chunk.size()), deadline);
}

StatusCode SecureChannel::finishOpen(std::uint32_t requestId, Deadline deadline) {
  std::uint32_t answered = 0;
  QByteArray body;
  StatusCode s = receive({requestId}, answered, body, deadline);
  if (s != status::Good) return s;
  ResponseHeader header;
  OpenSecureChannelResponse response;
  s = decodeResponse(body, header, response);
  if (s != status::Good) return s;
  // The id in the response body must match the one in the chunk header, which the receiver
  // requires on later chunks.
  if (response.channelId != receiver_.channelId()) return status::BadSecureChannelIdInvalid;
  channelId_ = response.channelId;
  tokenId_ = response.tokenId;
  // A lifetime of 0 or absurdly short would renew in a loop; keep at least 1 s.
  lifetimeMs_ = std::max<std::uint32_t>(response.revisedLifetime, 1000);
  tokenCreated_ = Clock::now();
  return status::Good;
}

// Blocks until the new token arrives. Answers to other requests that come in meanwhile are filed
// by pump and stay available to receive.
StatusCode SecureChannel::renew(Deadline deadline) {
  if (!isOpen()) return status::BadSecureChannelClosed;
  std::uint32_t requestId = 0;
  StatusCode s = sendOpen(1, requestId, deadline);
  if (s != status::Good) return fail(s);
  s = finishOpen(requestId, deadline);
  // A renewal that failed leaves a channel whose token runs out: close it now, not later.
  return s == status::Good ? s : fail(s);
}

StatusCode SecureChannel::renewIfDue(Deadline deadline) {
  if (!isOpen()) return broken_ != status::Good ? broken_ : status::BadSecureChannelClosed;
  const auto age =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tokenCreated_);
  // Renews at three quarters of the lifetime: 3600000 ms gives 2700000 ms. The wide type keeps the
  // multiplication from overflowing for lifetimes above 1431655765 ms.
  if (age.count() < static_cast<long long>(lifetimeMs_) * 3 / 4) return status::Good;
  return renew(deadline);
}

StatusCode SecureChannel::send(const QByteArray& request, std::uint32_t& requestId,
                               Deadline deadline) {
  if (!isOpen()) return broken_ != status::Good ? broken_ : status::BadSecureChannelClosed;
  // The server's buffers bound our chunks; ours stay what we announced.
  const TransportLimits& server = receiver_.serverLimits();
  const std::uint32_t chunkSize =
      std::min(server.receiveBufferSize, options_.limits.sendBufferSize);
  if (server.maxMessageSize && static_cast<std::uint64_t>(request.size()) > server.maxMessageSize)
    return status::BadRequestTooLarge;
  requestId = ++nextRequestId_;
  // Numbered on a copy, so a request refused for too many chunks uses up no sequence numbers; a
  // gap would break the consecutive numbering.
  std::uint32_t sequence = nextSequenceNumber(sendSequence_);
  const auto chunks =
      buildSymmetricChunks("MSG", channelId_, tokenId_, sequence, requestId, request, chunkSize);
  if (server.maxChunkCount && chunks.size() > server.maxChunkCount)
    return status::BadRequestTooLarge;
  sendSequence_ = sequence;
  for (const QByteArray& c : chunks) {
    const StatusCode s = socket_.sendAll(c.constData(), static_cast<size_t>(c.size()), deadline);
    if (s != status::Good) return fail(s);  // a half-sent message leaves the stream unusable
  }
  outstanding_.insert(requestId);
  return status::Good;
}

// Clears both sets, so an answer already here is discarded and one still to come is dropped by
// pump.
void SecureChannel::forget(std::uint32_t requestId) {
  outstanding_.erase(requestId);
  arrived_.erase(requestId);
}

StatusCode SecureChannel::receive(const std::vector<std::uint32_t>& requestIds,
                                  std::uint32_t& answered, QByteArray& response,
                                  Deadline deadline) {
  for (;;) {
    // When several answers are waiting, the id listed first wins.
    for (std::uint32_t id : requestIds) {
      auto it = arrived_.find(id);
      if (it == arrived_.end()) continue;
      answered = id;
      response = std::move(it->second.body);
      const StatusCode s = it->second.status;
      arrived_.erase(it);
      outstanding_.erase(id);
      return s;
    }
    // Tested after the search, so answers that arrived before the connection broke can still be
    // collected.
    if (!socket_.isOpen())
      return broken_ != status::Good ? broken_ : status::BadSecureChannelClosed;
    const StatusCode s = pump(deadline);
    // A timeout leaves the channel open and the requests outstanding; the caller may wait again or
    // call forget.
    if (s == status::BadTimeout) return s;
    if (s != status::Good) return fail(s);
  }
}

StatusCode SecureChannel::pump(Deadline deadline) {
  char block[kReceiveBlock];
  size_t got = 0;
  StatusCode s = socket_.receiveSome(block, sizeof block, got, deadline);
  if (s != status::Good) return s;
  if (tap_) tap_(block, got);
  std::vector<ChannelReceiver::Message> finished;
  // The status is held back until the messages are filed, so those completed before a bad frame in
  // the same block are kept.
  s = receiver_.feed(block, got, finished);
  // Late answers to requests given up on are dropped here.
  for (ChannelReceiver::Message& m : finished)
    if (outstanding_.count(m.requestId))
      arrived_[m.requestId] = Arrived{m.status, std::move(m.body)};
  return s;
}

}  // namespace opc::ua
