// A loopback TCP server for the client's failure paths: it runs a script on each accepted
// connection (answer nothing, send garbage, send an ERR), or accepts nothing at all.
#pragma once

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

class FakeServer {
 public:
  using Script = std::function<void(int fd, const std::atomic<bool>& stop)>;
  // Without a script the port listens but never accepts: the kernel completes the handshake
  // and nothing more happens, as with a hung server.
  explicit FakeServer(Script script = {});
  ~FakeServer();
  std::uint16_t port() const { return port_; }
  QString url() const;

  static void sendBytes(int fd, const QByteArray& bytes);

 private:
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
