// A TCP connection whose every wait ends at a deadline, so a silent peer cannot hold a caller.
#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "opc/ua/statuscodes.h"

namespace opc::ua {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;
inline Deadline deadlineIn(int ms) {
  return Clock::now() + std::chrono::milliseconds(ms);
}

// A flag that ends every wait of this thread's sockets early (with BadShutdown) once it is set:
// a worker asked to stop must not sit out a request timeout. Null (the default) waits out the
// deadline.
void setThreadCancelFlag(const std::atomic<bool>* flag);

// Why this thread's last TCP connect failed, for texts the user reads: the connection's errno
// (ETIMEDOUT at the deadline), a name that did not resolve as its negative EAI_* code; 0 after a
// success.
int lastConnectError();

class TcpSocket {
 public:
  TcpSocket() = default;
  ~TcpSocket() { close(); }
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Resolves the host (a name or an address) and connects before the deadline.
  StatusCode connect(const QByteArray& host, std::uint16_t port, Deadline deadline);
  StatusCode sendAll(const char* data, size_t size, Deadline deadline);
  // Waits for at least one byte; BadTimeout at the deadline, BadConnectionClosed when the peer
  // closed.
  StatusCode receiveSome(char* buffer, size_t capacity, size_t& received, Deadline deadline);
  bool isOpen() const { return fd_ >= 0; }
  void close();

 private:
  // Waits until the socket is ready for `events` (poll flags) or the deadline passes.
  StatusCode waitFor(short events, Deadline deadline);
  int fd_ = -1;
};

}  // namespace opc::ua
