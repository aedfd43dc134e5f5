/*
 * Runs one mosquitto client on its own thread, which connects, serves the network and pauses
 * longer after repeated failures. The library's callbacks run inside that loop; messages and state
 * changes then cross to the object's own thread as queued calls, where drainArrivals and
 * deliverState invoke the handlers. Publishing is open to other threads and shares the held queue
 * and the count of unacknowledged messages with the callbacks under m_queueMutex. Subscribers and
 * listeners have no lock and belong to the user-interface thread.
 */
#include "mqtt/connection.h"

#include <mosquitto.h>

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "mqtt/brokeraddress.h"
#include "mqtt/topicfilter.h"

namespace mqtt {

namespace {

// Messages received and not yet taken by the user-interface thread; beyond it the oldest go.
constexpr std::size_t kArrivalLimit = 100000;
// How long a stop waits for what is already handed over (and the goodbye) to leave.
constexpr auto kFlushOnStop = std::chrono::milliseconds(500);

// A connection that lasted this long was a working one, not a flap.
constexpr qint64 kHeldMs = 10000;

// The steady clock ignores changes of the wall clock, so the measured length of a connection stays
// right.
qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The library must be initialised before its first use, and call_once keeps that to a single time
// however many connections are created.
void initLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// MOSQ_ERR_ERRNO only says that the reason is in errno, so callers pass the value they read right
// after the failing call.
QString failureText(int rc, int savedErrno) {
  if (rc == MOSQ_ERR_ERRNO && savedErrno != 0)
    return QString::fromLocal8Bit(std::strerror(savedErrno));
  return QString::fromUtf8(mosquitto_strerror(rc));
}

}  // namespace

Connection::Connection(ConnectionSettings settings) : m_settings(std::move(settings)) {
  initLibrary();
}

Connection::~Connection() {
  // The thread uses m_client until it ends, so it is joined before the client is destroyed.
  if (m_thread.joinable()) {
    m_stop = true;
    m_wake.notify_all();
    m_thread.join();
  }
  if (m_client) mosquitto_destroy(m_client);
}

bool Connection::start() {
  const std::optional<BrokerAddress> address = parseBrokerUrl(m_settings.url);
  if (!address) {
    m_error = QStringLiteral("неверный адрес брокера \"%1\"").arg(m_settings.url);
    return false;
  }
  m_host = address->host.toUtf8();
  m_port = address->port;
  const QByteArray id = m_settings.clientId.toUtf8();
  // A null id makes the library generate one, which it allows only with a clean session (the
  // `true`). The last argument comes back to the callbacks as `self`.
  m_client = mosquitto_new(id.isEmpty() ? nullptr : id.constData(), true, this);
  if (!m_client) {
    m_error = QStringLiteral("клиент MQTT не создан");
    return false;
  }
  // Tells the library that other threads call into the client although the application runs the
  // loop itself.
  mosquitto_threaded_set(m_client, true);
  mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_connect_callback_set(m_client, &Connection::onConnect);
  mosquitto_publish_callback_set(m_client, &Connection::onPublish);
  mosquitto_message_callback_set(m_client, &Connection::onMessage);
  if (!m_settings.user.isEmpty()) {
    const QByteArray user = m_settings.user.toUtf8(), password = m_settings.password.toUtf8();
    mosquitto_username_pw_set(m_client, user.constData(),
                              password.isEmpty() ? nullptr : password.constData());
  }
  // Naming a certificate file turns TLS on even for an mqtt address. Without a file the system's
  // own certificates are used.
  if (address->tls || !m_settings.caFile.isEmpty()) {
    const QByteArray ca = QFile::encodeName(m_settings.caFile);
    if (!ca.isEmpty() && !QFileInfo(m_settings.caFile).isFile()) {
      m_error = QStringLiteral("нет файла сертификатов \"%1\"").arg(m_settings.caFile);
      return false;
    }
    int rc = ca.isEmpty()
                 ? mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                 : mosquitto_tls_set(m_client, ca.constData(), nullptr, nullptr, nullptr, nullptr);
    // The 1 demands that the broker's certificate is verified.
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_opts_set(m_client, 1, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      m_error = QStringLiteral("TLS: %1").arg(failureText(rc, errno));
      return false;
    }
  }
  // The will travels in the connect packet, so it has to be set before the thread starts
  // connecting.
  if (!m_settings.willTopic.isEmpty()) {
    const QByteArray topic = m_settings.willTopic.toUtf8();
    if (mosquitto_will_set(
            m_client, topic.constData(), static_cast<int>(m_settings.willPayload.size()),
            m_settings.willPayload.constData(), 1, m_settings.willRetain) != MOSQ_ERR_SUCCESS) {
      m_error = QStringLiteral("неверное последнее сообщение \"%1\"").arg(m_settings.willTopic);
      return false;
    }
  }
  // Started last: the thread reads the host, the port and the client configured above.
  m_thread = std::thread([this] { run(); });
  return true;
}

// --- the network thread ---

void Connection::run() {
  // Keeps the pauses usable whatever the settings say: at least 10 ms, and a maximum never below
  // the minimum.
  const int minPause = std::max(10, m_settings.minBackoffMs);
  const int maxPause = std::max(minPause, m_settings.maxBackoffMs);
  int pause = minPause;
  bool first = true;
  while (!m_stop) {
    // Cleared before the call, so an older error cannot be reported as the reason for this one.
    errno = 0;
    // The first call stores the address and keep-alive in the client; reconnecting reuses them.
    int rc = first ? mosquitto_connect_async(m_client, m_host.constData(), m_port,
                                             std::max(5, m_settings.keepAliveS))
                   : mosquitto_reconnect_async(m_client);
    int savedErrno = errno;
    first = false;
    if (rc == MOSQ_ERR_SUCCESS) {
      while (!m_stop) {
        errno = 0;
        // Waits at most 100 ms for traffic, which bounds how late a stop is noticed here.
        rc = mosquitto_loop(m_client, 100, 1);
        savedErrno = errno;
        if (rc != MOSQ_ERR_SUCCESS) break;
      }
    }
    // Leaves before m_connected is cleared, because the goodbye after the loop depends on it.
    if (m_stop) break;
    const bool wasUp = m_connected.exchange(false);
    report(false, failureText(rc, savedErrno));
    // A connection that held for a while is tried again soon; failures, and connections the
    // broker drops at once (another client with our id, say), wait longer each time.
    const bool held = wasUp && steadyMs() - m_upSinceMs.load() >= kHeldMs;
    if (held) pause = minPause;
    waitFor(pause);
    // With limits of 200 and 5000 ms, repeated failures wait 200, 400, 800, 1600, 3200 and then
    // 5000 ms. After a connection that held, the pause stays at the minimum for the next attempt
    // too.
    if (!held) pause = std::min(maxPause, pause * 2);
  }
  if (m_connected) {
    mosquitto_disconnect(m_client);
    // The disconnect needs the loop to carry it out. The wait ends early once the loop stops
    // returning success, as it does when the connection has closed.
    const auto until = std::chrono::steady_clock::now() + kFlushOnStop;
    while (std::chrono::steady_clock::now() < until &&
           mosquitto_loop(m_client, 50, 1) == MOSQ_ERR_SUCCESS) {
    }
    m_connected = false;
  }
}

void Connection::waitFor(int ms) {
  std::unique_lock lock(m_waitMutex);
  // The predicate ignores spurious wake-ups and returns at once when the stop came before the
  // wait.
  m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void Connection::onConnect(mosquitto*, void* self, int rc) {
  auto* c = static_cast<Connection*>(self);
  if (rc != 0) {
    // The broker refused us (a wrong password, say); it closes the connection, which retries.
    c->report(false, QString::fromUtf8(mosquitto_connack_string(rc)));
    return;
  }
  {
    std::lock_guard lock(c->m_filterMutex);
    // With a clean session the broker remembers no subscriptions from the previous connection, so
    // the filters are sent again after each connect.
    for (const auto& [filter, qos] : c->m_brokerFilters)
      mosquitto_subscribe(c->m_client, nullptr, filter.constData(), qos);
  }
  c->m_upSinceMs = steadyMs();
  {
    // The flag and the flush share one locked section, so a QoS 1 publish from another thread
    // cannot slip ahead of messages that were already waiting.
    std::lock_guard lock(c->m_queueMutex);
    c->m_connected = true;
    c->flushHeld();
  }
  c->report(true, {});
}

void Connection::onPublish(mosquitto*, void* self, int) {
  auto* c = static_cast<Connection*>(self);
  std::lock_guard lock(c->m_queueMutex);
  if (c->m_unacknowledged > 0) --c->m_unacknowledged;
  // A finished message may have made room under queueLimit, so this is the moment to move waiting
  // ones on.
  c->flushHeld();
}

void Connection::onMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto* c = static_cast<Connection*>(self);
  ++c->m_received;
  // Topic and payload are copied because the library frees the message when the callback returns.
  Arrival a{QByteArray(message->topic),
            QByteArray(static_cast<const char*>(message->payload), message->payloadlen)};
  bool wake = false;
  {
    std::lock_guard lock(c->m_arrivalMutex);
    if (c->m_arrivals.size() >= kArrivalLimit) {
      c->m_arrivals.erase(c->m_arrivals.begin());
      ++c->m_receivedDropped;
    }
    // A list that is not empty already has a drain on its way, and that drain will take this
    // message too. So a burst costs one queued call.
    wake = c->m_arrivals.empty();
    c->m_arrivals.push_back(std::move(a));
  }
  if (wake)
    QMetaObject::invokeMethod(
        c, [c] { c->drainArrivals(); }, Qt::QueuedConnection);
}

void Connection::report(bool up, const QString& reason) {
  const int state = up ? 1 : 0;
  // Only a change of state goes further. While the connection is down, repeated attempts stay
  // silent and the first reason is the one listeners get.
  if (m_reported == state) return;
  m_reported = state;
  // With `this` as the context, Qt discards a call still pending when the connection is destroyed.
  QMetaObject::invokeMethod(
      this,
      [this, up, reason] {
        deliverState({up, false, reason});
      },
      Qt::QueuedConnection);
}

// --- publishing (any thread) ---

bool Connection::sendQos1(const Held& h) {
  if (mosquitto_publish(m_client, nullptr, h.topic.constData(), static_cast<int>(h.payload.size()),
                        h.payload.constData(), 1, h.retain) != MOSQ_ERR_SUCCESS)
    return false;
  ++m_unacknowledged;
  ++m_published;
  return true;
}

// Also needs m_queueMutex held. A message leaves the queue only after the library has accepted it,
// so a failure keeps it in front and the order intact.
void Connection::flushHeld() {
  while (m_connected && !m_held.empty() && m_unacknowledged < m_settings.queueLimit) {
    if (!sendQos1(m_held.front())) break;
    m_held.pop_front();
  }
}

Connection::Publish Connection::publish(const QString& topic, const QByteArray& payload, int qos,
                                        bool retain) {
  if (!m_client) return Publish::Dropped;
  Held h{topic.toUtf8(), payload, retain};
  std::lock_guard lock(m_queueMutex);
  // QoS 0 is never held: it goes out now or counts as dropped. A higher QoS than 1 is sent as QoS
  // 1.
  if (qos <= 0) {
    if (m_connected &&
        mosquitto_publish(m_client, nullptr, h.topic.constData(), static_cast<int>(payload.size()),
                          payload.constData(), 0, retain) == MOSQ_ERR_SUCCESS) {
      ++m_published;
      return Publish::Sent;
    }
    ++m_dropped;
    return Publish::Dropped;
  }
  // A message goes straight out only when none is waiting; otherwise it would overtake the held
  // ones.
  if (m_connected && m_held.empty() && m_unacknowledged < m_settings.queueLimit && sendQos1(h))
    return Publish::Sent;
  const std::size_t limit = static_cast<std::size_t>(std::max(1, m_settings.queueLimit));
  // Makes room for the new message: with a limit of 3 and 3 waiting, the oldest goes and 3 remain
  // after the push.
  while (m_held.size() >= limit) {
    m_held.pop_front();
    ++m_dropped;
  }
  m_held.push_back(std::move(h));
  return Publish::Held;
}

ConnectionStats Connection::stats() const {
  ConnectionStats s;
  s.published = m_published;
  s.dropped = m_dropped;
  s.received = m_received;
  s.receivedDropped = m_receivedDropped;
  // The lock makes held and unacknowledged a matching pair; the counters above are read one by one
  // without it.
  std::lock_guard lock(m_queueMutex);
  s.held = static_cast<int>(m_held.size());
  s.unacknowledged = m_unacknowledged;
  return s;
}

// --- the user-interface thread ---

int Connection::subscribe(const QString& filter, int qos, MessageHandler handler) {
  const int id = m_nextId++;
  m_subscribers[id] = Subscriber{filter, qos, std::move(handler)};
  const QByteArray f = filter.toUtf8();
  std::lock_guard lock(m_filterMutex);
  // Subscribers with the same filter text share one broker subscription, and drainArrivals spreads
  // the messages among them. While the connection is down the filter is only stored, for onConnect
  // to send.
  auto [it, added] = m_brokerFilters.try_emplace(f, qos);
  it->second = std::max(it->second, qos);
  if (added && m_connected && m_client)
    mosquitto_subscribe(m_client, nullptr, f.constData(), it->second);
  return id;
}

void Connection::unsubscribe(int id) {
  const auto it = m_subscribers.find(id);
  if (it == m_subscribers.end()) return;
  // Copied, because the erase below destroys the entry that holds it.
  const QString filter = it->second.filter;
  m_subscribers.erase(it);
  // The broker subscription stays as long as another subscriber uses the same filter text.
  for (const auto& [other, s] : m_subscribers)
    if (s.filter == filter) return;
  const QByteArray f = filter.toUtf8();
  std::lock_guard lock(m_filterMutex);
  m_brokerFilters.erase(f);
  if (m_connected && m_client) mosquitto_unsubscribe(m_client, nullptr, f.constData());
}

int Connection::addStateListener(StateHandler handler) {
  const int id = m_nextId++;
  m_listeners[id] = std::move(handler);
  return id;
}

void Connection::removeStateListener(int id) {
  m_listeners.erase(id);
}

void Connection::deliverState(const StateChange& change) {
  // Only the step from up to down begins an outage; a further down report during it does not.
  const bool begins = !change.up && !m_inOutage;
  m_inOutage = !change.up;
  // Handlers may add or remove listeners, which would upset a direct walk over the map. So the ids
  // are collected first and each is looked up again; a listener added meanwhile waits for the next
  // change.
  std::vector<int> ids;
  for (const auto& [id, handler] : m_listeners) ids.push_back(id);
  bool first = true;
  for (int id : ids) {
    const auto it = m_listeners.find(id);
    if (it == m_listeners.end()) continue;
    StateChange c = change;
    // Exactly one listener, the first still registered, is told that the outage begins, so an
    // action tied to that flag happens once however many listen.
    c.outageBegins = begins && first;
    first = false;
    // A copy, so that a handler removing itself does not destroy the function being run.
    const StateHandler handler = it->second;
    handler(c);
  }
}

void Connection::drainArrivals() {
  std::vector<Arrival> batch;
  {
    std::lock_guard lock(m_arrivalMutex);
    // The swap keeps the lock short: handlers run without it while the network thread goes on
    // adding. It also leaves the list empty, so the next message queues a new drain.
    batch.swap(m_arrivals);
  }
  std::vector<int> ids;
  for (const Arrival& a : batch) {
    const QString topic = QString::fromUtf8(a.topic);
    ids.clear();
    for (const auto& [id, s] : m_subscribers)
      if (topicMatches(s.filter, topic)) ids.push_back(id);
    for (int id : ids) {
      // A handler may unsubscribe others (or itself) on the way.
      const auto it = m_subscribers.find(id);
      if (it == m_subscribers.end()) continue;
      // Copied for the same reason as in deliverState: unsubscribing from within the handler
      // erases the stored one.
      const MessageHandler handler = it->second.handler;
      handler(topic, a.payload);
    }
  }
}

}  // namespace mqtt
