#pragma once
// The listening socket of the web server: it takes only connections within the number allowed,
// in all and per peer address, counted from the accept (a TLS handshake still running counts),
// watches each connection's bytes with a RequestGuard before Qt's parser reads them (a refused
// request gets its status and the connection is closed, unparsed), and closes a connection that
// sends nothing for the idle time from its accept on. After a WebSocket upgrade Qt's WebSocket
// takes the connection over, and these watches end with the HTTP server's own. With TLS each
// connection is handed on once its handshake is done (within the handshake timeout); without,
// connections are plain.

#include <QHash>
#include <QSslServer>

class QTimer;

#include "web/requestguard.h"

namespace web {

class GuardedListener : public QSslServer {
 public:
  static constexpr int kMaxPerPeer = 16;
  static constexpr int kHandshakeTimeoutMs = 10000;

  GuardedListener(RequestLimits limits, int maxConnections, int idleTimeoutMs,
                  QObject* parent = nullptr);
  // Connections speak TLS with this configuration (its certificate and key) from now on.
  void useTls(const QSslConfiguration& configuration);
  // At most `count` connections from one address; loopback peers (this machine's own users and
  // tools) only when `loopbackToo`.
  void limitPerPeer(int count, bool loopbackToo);
  QTcpSocket* nextPendingConnection() override;
  int openConnections() const { return m_open; }

 protected:
  void incomingConnection(qintptr socket) override;

 private:
  // Counts the connection against the limits until it goes, and starts its idle timer.
  QTimer* track(QTcpSocket* socket);

  bool m_tls = false;
  RequestLimits m_limits;
  int m_maxConnections;
  int m_idleTimeoutMs;
  int m_maxPerPeer = kMaxPerPeer;
  bool m_loopbackCounted = false;
  int m_open = 0;
  QHash<QString, int> m_perPeer;  // open connections by peer address
};

}  // namespace web
