// One TCP connection with its secure channel (SecurityPolicy None): HEL/ACK, OPN with renewal
// before the token lifetime ends, requests out in chunks and responses matched by request id.
// Thread-confined: one object, one thread.
#pragma once

#include <QByteArray>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "opc/ua/endpointurl.h"
#include "opc/ua/framing.h"
#include "opc/ua/receiver.h"
#include "opc/ua/socket.h"

namespace opc::ua {

struct ChannelOptions {
  TransportLimits limits;  // what we announce in HEL
  std::uint32_t requestedLifetimeMs = 600000;
};

class SecureChannel {
 public:
  SecureChannel() = default;
  ~SecureChannel() { close(); }
  SecureChannel(const SecureChannel&) = delete;
  SecureChannel& operator=(const SecureChannel&) = delete;

  // Connects, exchanges HEL/ACK and opens the channel, all before the deadline.
  StatusCode open(const EndpointUrl& endpoint, const ChannelOptions& options, Deadline deadline);
  bool isOpen() const { return socket_.isOpen() && channelId_ != 0; }
  // Sends CLO (best effort) and closes the connection.
  void close();

  // Sends one encoded request (type id, header, fields); `requestId` names its response.
  StatusCode send(const QByteArray& request, std::uint32_t& requestId, Deadline deadline);
  // Waits for the response to any of `requestIds`; responses to other requests still
  // outstanding are kept for later. Gives the id answered and the response body (or the abort).
  StatusCode receive(const std::vector<std::uint32_t>& requestIds, std::uint32_t& answered,
                     QByteArray& response, Deadline deadline);
  // A request given up on: its late response is dropped.
  void forget(std::uint32_t requestId);

  // Renews the security token once three quarters of its lifetime have passed.
  StatusCode renewIfDue(Deadline deadline);
  // Forces a renewal now (tests).
  StatusCode renew(Deadline deadline);
  std::uint32_t tokenId() const { return tokenId_; }
  std::uint32_t channelId() const { return channelId_; }
  const TransportLimits& serverLimits() const { return receiver_.serverLimits(); }

  // Sees every byte received (seeds for the fuzz corpus, protocol traces).
  void setReceiveTap(std::function<void(const char*, size_t)> tap) { tap_ = std::move(tap); }

 private:
  struct Arrived {
    StatusCode status = status::Good;
    QByteArray body;
  };
  StatusCode sendOpen(std::int32_t requestType, std::uint32_t& requestId, Deadline deadline);
  StatusCode finishOpen(std::uint32_t requestId, Deadline deadline);
  // Reads once from the socket and handles every whole frame; a protocol error closes.
  StatusCode pump(Deadline deadline);
  StatusCode fail(StatusCode code);

  TcpSocket socket_;
  ChannelOptions options_;
  ChannelReceiver receiver_;
  std::uint32_t channelId_ = 0;
  std::uint32_t tokenId_ = 0;
  Clock::time_point tokenCreated_;
  std::uint32_t lifetimeMs_ = 0;
  std::uint32_t sendSequence_ = 0;
  std::uint32_t nextRequestId_ = 0;
  std::set<std::uint32_t> outstanding_;
  std::map<std::uint32_t, Arrived> arrived_;
  StatusCode broken_ = status::Good;
  std::function<void(const char*, size_t)> tap_;
};

}  // namespace opc::ua
