#include "web/guardedlistener.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace web {

namespace {

const char* const kIdleTimer = "stendorIdleTimer";
const char* const kHandedOn = "stendorHandedOn";

QHostAddress peerOf(qintptr descriptor) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&address), &length) !=
      0)
    return {};
  return QHostAddress(reinterpret_cast<const sockaddr*>(&address));
}

}  // namespace

GuardedListener::GuardedListener(RequestLimits limits, int maxConnections, int idleTimeoutMs,
                                 QObject* parent)
    : QSslServer(parent),
      m_limits(limits),
      m_maxConnections(maxConnections),
      m_idleTimeoutMs(idleTimeoutMs) {
  setMaxPendingConnections(maxConnections);
  setHandshakeTimeout(std::min(idleTimeoutMs, kHandshakeTimeoutMs));
}

void GuardedListener::useTls(const QSslConfiguration& configuration) {
  setSslConfiguration(configuration);
  m_tls = true;
}

void GuardedListener::limitPerPeer(int count, bool loopbackToo) {
  m_maxPerPeer = count;
  m_loopbackCounted = loopbackToo;
}

void GuardedListener::incomingConnection(qintptr descriptor) {
  const QHostAddress peer = peerOf(descriptor);
  const QString key = peer.toString();
  const bool counted = m_loopbackCounted || !peer.isLoopback();
  if (m_open >= m_maxConnections || (counted && m_perPeer.value(key) >= m_maxPerPeer)) {
    ::close(static_cast<int>(descriptor));
    return;
  }
  if (!m_tls) {
    // A plain socket, at once (and taken at once): the TLS server's own step would start a
    // handshake on it.
    QTcpServer::incomingConnection(descriptor);  // NOLINT(bugprone-parent-virtual-call)
    return;
  }
  QSslServer::incomingConnection(descriptor);
  // The socket just made, a child of this server until its handshake is done.
  for (QSslSocket* s : findChildren<QSslSocket*>(Qt::FindDirectChildrenOnly)) {
    if (s->socketDescriptor() != descriptor) continue;
    track(s);
    // One that fails its handshake never reaches the HTTP server, which would delete it.
    connect(s, &QTcpSocket::disconnected, s, [s] {
      if (!s->property(kHandedOn).toBool()) s->deleteLater();
    });
  }
}

QTimer* GuardedListener::track(QTcpSocket* socket) {
  const QString key = socket->peerAddress().toString();
  ++m_open;
  ++m_perPeer[key];
  connect(socket, &QObject::destroyed, this, [this, key] {
    --m_open;
    if (--m_perPeer[key] <= 0) m_perPeer.remove(key);
  });
  // From the accept on: a connection that never sends (or never ends its handshake) goes.
  auto* idle = new QTimer(socket);
  idle->setObjectName(QLatin1String(kIdleTimer));
  idle->setSingleShot(true);
  idle->start(m_idleTimeoutMs);
  connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
  return idle;
}

QTcpSocket* GuardedListener::nextPendingConnection() {
  QTcpSocket* socket = QSslServer::nextPendingConnection();
  if (!socket) return nullptr;
  socket->setProperty(kHandedOn, true);  // the HTTP server owns it now
  auto* idle = socket->findChild<QTimer*>(QLatin1String(kIdleTimer));
  if (!idle) idle = track(socket);  // a plain one, taken within its accept
  idle->start(m_idleTimeoutMs);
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

}  // namespace web
