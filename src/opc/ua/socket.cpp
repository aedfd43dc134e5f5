/*
 * Drives a non-blocking TCP socket, with poll waits gathered in waitFor and bounded by the
 * caller's deadline. Connecting walks the resolved addresses until one is usable; sending and
 * receiving try the system call first and poll only when it would block. The cancel flag and the
 * last connect error belong to the thread, not the socket, so sockets used on one thread share
 * them.
 */
#include "opc/ua/socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace opc::ua {

namespace {
// Clamped at 0 because poll takes a negative timeout as "wait forever", and capped at 1 << 30 so
// the count fits an int. A wait cut short by the cap goes round again in waitFor.
int remainingMs(Deadline deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

thread_local const std::atomic<bool>* cancelFlag = nullptr;
thread_local int connectError = 0;
bool cancelled() {
  return cancelFlag && cancelFlag->load(std::memory_order_relaxed);
}
// With a cancel flag the wait is sliced, so the flag is seen within one slice.
constexpr int kCancelSliceMs = 50;
}  // namespace

// The pointer is borrowed: the flag must outlive its use by this thread, or be replaced with null
// first.
void setThreadCancelFlag(const std::atomic<bool>* flag) {
  cancelFlag = flag;
}

int lastConnectError() {
  return connectError;
}

StatusCode TcpSocket::waitFor(short events, Deadline deadline) {
  for (;;) {
    if (cancelled()) return status::BadShutdown;
    pollfd p{fd_, events, 0};
    const int left = remainingMs(deadline);
    const int n = ::poll(&p, 1, cancelFlag ? std::min(left, kCancelSliceMs) : left);
    if (n > 0) {
      if (p.revents & (POLLERR | POLLNVAL)) return status::BadConnectionClosed;
      return status::Good;  // readable, writable or hung up: the next call says which
    }
    // An empty poll may only mean that a 50 ms slice ended. With 120 ms left and a flag set, the
    // waits are about 50, 50 and 20 ms before this reports a timeout.
    if (n == 0 && remainingMs(deadline) == 0) return status::BadTimeout;
    if (n == 0) continue;
    if (errno != EINTR) return status::BadCommunicationError;
  }
}

StatusCode TcpSocket::connect(const QByteArray& host, std::uint16_t port, Deadline deadline) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray service = QByteArray::number(port);
  connectError = 0;
  const int resolved = ::getaddrinfo(host.constData(), service.constData(), &hints, &found);
  if (resolved != 0 || !found) {
    connectError = resolved < 0 ? resolved : EAI_NONAME;
    return status::BadTcpEndpointUrlInvalid;
  }
  StatusCode result = status::BadNotConnected;
  for (addrinfo* a = found; a && !isOpen(); a = a->ai_next) {
    fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd_ < 0) continue;
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        connectError = errno;
        close();
        continue;
      }
      // A pending connect turns writable once it is decided, for success and failure alike, so
      // SO_ERROR has to be read afterwards to tell them apart.
      result = waitFor(POLLOUT, deadline);
      int error = 0;
      socklen_t len = sizeof error;
      if (result == status::BadTimeout) {
        connectError = ETIMEDOUT;
      } else if (result != status::BadShutdown) {
        // A refused connection shows as an error event as well as through SO_ERROR.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
        if (error != 0) connectError = error;
        if (result == status::Good && error != 0) result = status::BadNotConnected;
      }
      if (result != status::Good) {
        // The loop condition and the final return both take an open descriptor as success, so a
        // failed attempt must be closed before moving on.
        close();
        if (result == status::BadTimeout) break;  // the deadline is spent
        continue;
      }
    }
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    result = status::Good;
    connectError = 0;
  }
  ::freeaddrinfo(found);
  return isOpen() ? status::Good : result;
}

StatusCode TcpSocket::sendAll(const char* data, size_t size, Deadline deadline) {
  if (!isOpen()) return status::BadNotConnected;
  size_t sent = 0;
  while (sent < size) {
    // May take only part of the data: if 4 of 10 bytes go out, the next round offers 6 from offset
    // 4. MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
    // that could end the process.
    const ssize_t n = ::send(fd_, data + sent, size - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const StatusCode s = waitFor(POLLOUT, deadline);
      if (s != status::Good) return s;
      continue;
    }
    return status::BadConnectionClosed;
  }
  return status::Good;
}

StatusCode TcpSocket::receiveSome(char* buffer, size_t capacity, size_t& received,
                                  Deadline deadline) {
  received = 0;
  if (!isOpen()) return status::BadNotConnected;
  for (;;) {
    // Reading before waiting hands over bytes that have already arrived even if the deadline has
    // passed. Capacity must be above zero, as a result of 0 is taken as the peer's close.
    const ssize_t n = ::recv(fd_, buffer, capacity, 0);
    if (n > 0) {
      received = static_cast<size_t>(n);
      return status::Good;
    }
    if (n == 0) return status::BadConnectionClosed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return status::BadConnectionClosed;
    const StatusCode s = waitFor(POLLIN, deadline);
    if (s != status::Good) return s;
  }
}

void TcpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace opc::ua
