#pragma once
// The listening socket of the web server: it hands Qt's HTTP server only connections within the
// number allowed, watches each connection's bytes with a RequestGuard before Qt's parser reads
// them (a refused request gets its status and the connection is closed, unparsed), and closes a
// connection that sends nothing for the idle time. After a WebSocket upgrade Qt's WebSocket
// takes the connection over, and these watches end with the HTTP server's own.

#include <QTcpServer>

#include "web/requestguard.h"

namespace web {

class GuardedListener : public QTcpServer {
 public:
  GuardedListener(RequestLimits limits, int maxConnections, int idleTimeoutMs,
                  QObject* parent = nullptr);
  QTcpSocket* nextPendingConnection() override;
  int openConnections() const { return m_open; }

 private:
  RequestLimits m_limits;
  int m_maxConnections;
  int m_idleTimeoutMs;
  int m_open = 0;
};

}  // namespace web
