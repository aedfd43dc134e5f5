#include "opc/ua/receiver.h"

namespace opc::ua {

ChannelReceiver::ChannelReceiver(const TransportLimits& ours)
    : reader_(ours.receiveBufferSize), assembler_(ours.maxMessageSize, ours.maxChunkCount) {}

StatusCode ChannelReceiver::feed(const char* data, size_t size, std::vector<Message>& finished) {
  reader_.append(data, size);
  for (;;) {
    Frame frame;
    bool have = false;
    StatusCode s = reader_.next(frame, have);
    if (s != status::Good) return s;
    if (!have) return status::Good;
    s = handle(frame, finished);
    if (s != status::Good) return s;
  }
}

StatusCode ChannelReceiver::handle(const Frame& frame, std::vector<Message>& finished) {
  if (frame.is("ERR")) {
    StatusCode code = status::BadCommunicationError;
    QByteArray reason;
    if (!decodeError(frame.payload, code, reason) || isGood(code))
      code = status::BadCommunicationError;
    return code;
  }
  if (frame.is("ACK")) {
    if (acknowledged_ || !decodeAcknowledge(frame.payload, server_))
      return status::BadTcpMessageTypeInvalid;
    acknowledged_ = true;
    return status::Good;
  }
  if (!acknowledged_) return status::BadTcpMessageTypeInvalid;
  SecureChunk chunk;
  StatusCode s = parseSecureChunk(frame, chunk);
  if (s != status::Good) return s;
  if (chunk.isOpen) {
    // A renewal keeps the channel id.
    if (chunk.channelId == 0 || (channelId_ != 0 && chunk.channelId != channelId_))
      return status::BadSecureChannelIdInvalid;
    channelId_ = chunk.channelId;
  } else if (chunk.channelId != channelId_ || channelId_ == 0) {
    return status::BadSecureChannelIdInvalid;
  }
  // The token id is not checked: without signing it proves nothing, and after a renewal the
  // server may use the new token in a chunk read together with the OPN response that names it.
  if (receivedAny_ && chunk.sequenceNumber != nextSequenceNumber(receiveSequence_))
    return status::BadSequenceNumberInvalid;
  receivedAny_ = true;
  receiveSequence_ = chunk.sequenceNumber;
  if (frame.is("CLO")) return status::BadSecureChannelClosed;
  QByteArray body;
  bool complete = false;
  s = assembler_.add(chunk, body, complete);
  // A failed message fails its request only; the channel itself is fine.
  if (s != status::Good)
    finished.push_back({chunk.requestId, s, {}});
  else if (complete)
    finished.push_back({chunk.requestId, status::Good, std::move(body)});
  return status::Good;
}

}  // namespace opc::ua
