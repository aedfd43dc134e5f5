#include "web/livevalues.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <algorithm>
#include <cmath>
#include <utility>

#include "project/common.h"
#include "project/session.h"
#include "runtime/reportingwanted.h"
#include "runtime/valuerecording.h"
#include "web/pagesjson.h"
#include "web/tracepoints.h"

namespace web {

namespace {

QJsonObject entry(int id, int contact, const QJsonValue& v, std::int64_t utcMs) {
  return QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("contact"), contact},
                     {QStringLiteral("v"), v},
                     {QStringLiteral("t"), static_cast<double>(utcMs)}};
}

QByteArray message(const char* type, const QJsonArray& values) {
  return QJsonDocument(QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)},
                                   {QStringLiteral("values"), values}})
      .toJson(QJsonDocument::Compact);
}

// Every face on a page shows its component's values, watched or not: the twin that carries the
// links reports them (the design twin; in a built program the face itself) while the view serves.
void wantFaceReports(project::Session& session) {
  project::CCommon& common = session.common();
  const FacePages pages(session);
  for (int i = 0; i < common.recordCount(); ++i) {
    if (pages.pageOf(i) < 0) continue;
    const int design = common.findTwin(i);
    const bool live = common.isValidIndex(design) && common.record(design).hasLiveControl();
    runtime::wantReports(common, live ? design : i, runtime::ReportWanter::WebView);
  }
}

}  // namespace

LiveValues::LiveValues(project::Session& session, PushOptions options)
    : m_session(session), m_options(options) {
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::PreciseTimer);
  connect(&m_timer, &QTimer::timeout, this, [this] { flush(); });
  m_listener = runtime::addValueListener([this](const project::ComponentRecord& r, int contact,
                                                automation::DISPID, const automation::Variant& v) {
    if (m_clients.empty()) return;  // a snapshot reads the contact slots
    const int face = operatorRecordOf(m_session.common(), r);
    if (face >= 0) noteValue(face, contact, v, QDateTime::currentMSecsSinceEpoch());
  });
  m_arrayListener = runtime::addArrayListener(
      [this](const project::ComponentRecord& r, int contact, std::span<const float> values) {
        if (m_clients.empty()) return;
        // Only the trace a face draws travels (a spectrum's input block does not).
        if (plotContactOf(faceKindOf(r.progId)) != contact) return;
        const int face = operatorRecordOf(m_session.common(), r);
        if (face >= 0) noteTrace(face, contact, values, QDateTime::currentMSecsSinceEpoch());
      });
  wantFaceReports(m_session);
}

LiveValues::~LiveValues() {
  runtime::releaseReports(m_session.common(), runtime::ReportWanter::WebView);
  runtime::removeValueListener(m_listener);
  runtime::removeArrayListener(m_arrayListener);
  // Aborting a client drops it from m_clients: the list is taken first.
  for (QWebSocket* c : std::exchange(m_clients, {})) {
    c->disconnect(this);
    c->abort();
  }
}

void LiveValues::addClient(std::unique_ptr<QWebSocket> owned) {
  QWebSocket* client = owned.release();
  client->setParent(this);
  if (clientCount() >= m_options.maxClients) {
    client->close(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("too many clients"));
    client->deleteLater();
    return;
  }
  // Browsers only listen: what they send is bounded and ignored.
  client->setMaxAllowedIncomingFrameSize(4096);
  client->setMaxAllowedIncomingMessageSize(4096);
  m_clients.push_back(client);
  connect(client, &QWebSocket::disconnected, this, [this, client] { drop(client, false); });
  // Qt answers each ping itself: a client that pings and never reads would pile answers up where
  // no send looks at its buffer (a quiet project).
  auto* unread = new QTimer(client);
  connect(unread, &QTimer::timeout, this, [this, client] {
    if (client->bytesToWrite() > m_options.clientBufferLimit) drop(client, true);
  });
  unread->start(1000);

  QJsonArray values;
  project::CCommon& common = m_session.common();
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  const FacePages pages(m_session);
  for (int i = 0; i < common.recordCount(); ++i) {
    if (pages.pageOf(i) < 0) continue;
    const QJsonObject current = currentValues(common, i);
    for (auto it = current.begin(); it != current.end(); ++it)
      values.append(entry(i, it.key().toInt(), it.value(), now));
  }
  send(client, message("snapshot", values));
}

void LiveValues::noteValue(int operatorRecord, int contact, const automation::Variant& value,
                           std::int64_t utcMs) {
  m_pending[{operatorRecord, contact}] = Pending{value, {}, false, utcMs};
  // The timer starts after a push, so pushes are at least an interval apart.
  if (!m_timer.isActive()) m_timer.start(m_options.intervalMs);
}

void LiveValues::noteTrace(int operatorRecord, int contact, std::span<const float> values,
                           std::int64_t utcMs) {
  // Only the newest trace goes out: the older are not made small for nothing.
  Pending& p = m_pending[{operatorRecord, contact}];
  p.isTrace = true, p.utcMs = utcMs;
  p.trace = tracePoints(values);
  if (!m_timer.isActive()) m_timer.start(m_options.intervalMs);
}

void LiveValues::flush() {
  if (m_pending.empty() || m_clients.empty()) {
    m_pending.clear();
    return;
  }
  QJsonArray values;
  for (const auto& [key, p] : m_pending) {
    if (!p.isTrace) {
      values.append(entry(key.first, key.second, valueJson(p.value), p.utcMs));
      continue;
    }
    QJsonArray trace;
    // Each point as its shortest text, not as the double nearest the float (17 digits).
    for (float v : p.trace) trace.append(floatJson(v));
    values.append(entry(key.first, key.second, trace, p.utcMs));
  }
  m_pending.clear();
  const QByteArray text = message("values", values);
  // By copy: a dropped client leaves the list.
  const std::vector<QWebSocket*> clients = m_clients;
  for (QWebSocket* c : clients) send(c, text);
}

bool LiveValues::send(QWebSocket* client, const QByteArray& text) {
  if (client->bytesToWrite() > m_options.clientBufferLimit) {
    drop(client, true);
    return false;
  }
  client->sendTextMessage(QString::fromUtf8(text));
  ++m_sent;
  return true;
}

void LiveValues::drop(QWebSocket* client, bool slow) {
  const auto it = std::find(m_clients.begin(), m_clients.end(), client);
  if (it == m_clients.end()) return;
  m_clients.erase(it);
  if (slow) {
    ++m_dropped;
    client->abort();  // what it has not read is discarded with it
  }
  client->deleteLater();
}

}  // namespace web
