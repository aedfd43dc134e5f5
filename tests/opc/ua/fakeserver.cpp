/*
 * Listens on a free loopback port and, given a script, serves connections one at a time on a
 * background thread until the destructor stops and joins it.
 */
#include "fakeserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QString>

FakeServer::FakeServer(Script script) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Without a socket to listen on the port stays 0, which refuses every connection.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listenFd_, 8) != 0)
    return;
  // The bind asked for port 0, so the kernel picked one; getsockname tells which.
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  if (!script) return;
  thread_ = std::thread([this, script] {
    while (!stop_) {
      pollfd p{listenFd_, POLLIN, 0};
      // The 50 ms wait lets the loop look at stop_ regularly; a blocking accept could hold the
      // destructor's join forever.
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd < 0) continue;
      script(fd, stop_);
      ::close(fd);
    }
  });
}

FakeServer::~FakeServer() {
  stop_ = true;
  // Joined before the close, so the thread never polls a closed descriptor.
  if (thread_.joinable()) thread_.join();
  ::close(listenFd_);
}

QString FakeServer::url() const {
  return QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port_);
}

void FakeServer::sendBytes(int fd, const QByteArray& bytes) {
  ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
}
