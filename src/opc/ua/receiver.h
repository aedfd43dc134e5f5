// The receiving half of a connection as a pure state machine over bytes: ACK and ERR, the
// secure chunk headers (channel id, sequence numbers), and messages assembled from chunks. The
// secure channel feeds it what the socket reads; the fuzz target feeds it anything.
#pragma once

#include <QByteArray>
#include <vector>

#include "opc/ua/framing.h"

namespace opc::ua {

class ChannelReceiver {
 public:
  struct Message {
    std::uint32_t requestId = 0;
    StatusCode status = status::Good;  // bad: that request failed (abort, too large)
    QByteArray body;
  };

  explicit ChannelReceiver(const TransportLimits& ours = {});

  // Handles every whole frame in `data` and appends the finished messages. A bad result means the
  // stream can no longer be trusted (ERR's own code, a protocol violation, CLO).
  StatusCode feed(const char* data, size_t size, std::vector<Message>& finished);

  bool acknowledged() const { return acknowledged_; }
  const TransportLimits& serverLimits() const { return server_; }
  // The channel named by the server's OPN chunks; MSG and CLO chunks must carry it.
  std::uint32_t channelId() const { return channelId_; }

 private:
  StatusCode handle(const Frame& frame, std::vector<Message>& finished);

  FrameReader reader_;
  ChunkAssembler assembler_;
  TransportLimits server_;
  bool acknowledged_ = false;
  std::uint32_t channelId_ = 0;
  bool receivedAny_ = false;
  std::uint32_t receiveSequence_ = 0;
};

}  // namespace opc::ua
