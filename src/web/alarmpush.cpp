/*
 * Turns alarm transitions into whole-list messages for the connected sockets. A listener starts a
 * single-shot timer, whose timeout runs the flush that builds the text once for all clients. A new
 * client gets its first list directly, without waiting for the timer.
 */
#include "web/alarmpush.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <algorithm>

#include "runtime/alarmlisteners.h"
#include "web/alarmsjson.h"

namespace web {

namespace {

QString alarmsMessage(project::Session& session) {
  QJsonObject o = alarmsJson(session);
  o.insert(QStringLiteral("type"), QStringLiteral("alarms"));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

}  // namespace

AlarmPush::AlarmPush(project::Session& session, AlarmPushOptions options)
    : m_session(session), m_options(options) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { flush(); });
  // Transitions that come while the timer runs start nothing: at 100 ms, those at 0, 40 and 90 ms
  // share one push, built when the timer fires.
  m_listener = runtime::addAlarmListener(
      [this](project::Session& s, const alarms::AlarmRecord&, const alarms::Transition&) {
        // The timer starts after a push, so pushes are at least an interval apart.
        if (&s == &m_session && !m_clients.empty() && !m_timer.isActive())
          m_timer.start(m_options.intervalMs);
      });
}

AlarmPush::~AlarmPush() {
  runtime::removeAlarmListener(m_listener);
}

void AlarmPush::addClient(QWebSocket* socket) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  m_clients.emplace_back(socket);
  socket->sendTextMessage(alarmsMessage(m_session));
  ++m_sent;
}

void AlarmPush::flush() {
  // This has to come before the loop below, which uses each pointer unchecked; a destroyed socket
  // leaves a null QPointer here.
  std::erase_if(m_clients, [](const QPointer<QWebSocket>& c) {
    return !c || c->state() != QAbstractSocket::ConnectedState;
  });
  if (m_clients.empty()) return;
  const QString text = alarmsMessage(m_session);
  for (const QPointer<QWebSocket>& c : m_clients) {
    if (c->bytesToWrite() > m_options.clientBufferLimit) {
      c->abort();  // it reads too slowly; its owner drops it
      continue;
    }
    c->sendTextMessage(text);
    ++m_sent;
  }
}

}  // namespace web
