#include "web/guardedlistener.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace web {

GuardedListener::GuardedListener(RequestLimits limits, int maxConnections, int idleTimeoutMs,
                                 QObject* parent)
    : QSslServer(parent),
      m_limits(limits),
      m_maxConnections(maxConnections),
      m_idleTimeoutMs(idleTimeoutMs) {}

void GuardedListener::useTls(const QSslConfiguration& configuration) {
  setSslConfiguration(configuration);
  m_tls = true;
}

void GuardedListener::incomingConnection(qintptr socket) {
  if (m_tls)
    QSslServer::incomingConnection(socket);
  else
    QTcpServer::incomingConnection(socket);  // a plain socket, at once
}

QTcpSocket* GuardedListener::nextPendingConnection() {
  while (QTcpSocket* socket = QSslServer::nextPendingConnection()) {
    if (m_open >= m_maxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++m_open;
    connect(socket, &QObject::destroyed, this, [this] { --m_open; });
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(m_idleTimeoutMs);
    connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    // Connected before the HTTP server's own slot, so it sees the bytes first.
    auto guard = std::make_shared<RequestGuard>(m_limits);
    connect(socket, &QTcpSocket::readyRead, socket, [socket, guard, idle] {
      if (!socket->isOpen()) return;
      if (guard->verdict() == RequestGuard::Verdict::Upgraded) {
        idle->stop();  // a WebSocket keeps its connection as long as it likes
        return;
      }
      idle->start();
      if (guard->verdict() == RequestGuard::Verdict::Continue) {
        const RequestGuard::Verdict v = guard->feed(socket->peek(socket->bytesAvailable()));
        if (v == RequestGuard::Verdict::Continue) return;
        if (v == RequestGuard::Verdict::Upgraded) {
          idle->stop();
          return;
        }
        socket->write(refusalResponse(v));
        socket->disconnectFromHost();
      }
      socket->readAll();  // the parser never sees a refused request
    });
    return socket;
  }
  return nullptr;
}

}  // namespace web
