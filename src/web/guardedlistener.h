#pragma once
// The listening socket of the web server: it hands Qt's HTTP server only connections within the
// number allowed, watches each connection's bytes with a RequestGuard before Qt's parser reads
// them (a refused request gets its status and the connection is closed, unparsed), and closes a
// connection that sends nothing for the idle time. After a WebSocket upgrade Qt's WebSocket
// takes the connection over, and these watches end with the HTTP server's own. With TLS each
// connection is handed on once its handshake is done (within the handshake timeout); without,
// connections are plain.

#include <QSslServer>

#include "web/requestguard.h"

namespace web {

class GuardedListener : public QSslServer {
 public:
  GuardedListener(RequestLimits limits, int maxConnections, int idleTimeoutMs,
                  QObject* parent = nullptr);
  // Connections speak TLS with this configuration (its certificate and key) from now on.
  void useTls(const QSslConfiguration& configuration);
  QTcpSocket* nextPendingConnection() override;
  int openConnections() const { return m_open; }

 protected:
  void incomingConnection(qintptr socket) override;

 private:
  bool m_tls = false;
  RequestLimits m_limits;
  int m_maxConnections;
  int m_idleTimeoutMs;
  int m_open = 0;
};

}  // namespace web
