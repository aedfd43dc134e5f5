#include "client.h"

#include <algorithm>

#include "platform/messages.h"
#include "quality.h"

namespace modbus {

namespace {
constexpr int kMinPeriodMs = 10;
constexpr int kMaxPeriodMs = 24 * 60 * 60 * 1000;
}  // namespace

Client::Client(ClientOptions options) : m_options(std::move(options)) {
  if (m_options.post) m_outbox.setWake([this] { m_options.post([this] { deliver(); }); });
}

Client::~Client() {
  for (auto& r : m_connections)
    if (r.connection) r.connection->requestStop();
  for (auto& c : m_closing) c->requestStop();
  // The destructors join; each thread ends within its response timeout, all of them together.
  m_connections.clear();
  m_closing.clear();
}

Client& Client::instance() {
  static Client client(
      ClientOptions{{}, [](std::function<void()> fn) { platform::postTask(std::move(fn)); }});
  return client;
}

void Client::reapFinished() {
  std::erase_if(m_closing, [](const std::unique_ptr<Connection>& c) { return c->finished(); });
  // Once every connection has ended no thread can post for an old subscriber any more: the
  // tables start again, so runs after runs do not grow them.
  if (!m_delivering && m_closing.empty() && connectionCount() == 0 && !m_subscribers.empty()) {
    m_outbox.take();
    m_subscribers.clear();
    m_connections.clear();
  }
}

int Client::subscribe(const Endpoint& endpoint, Sink sink) {
  reapFinished();
  if (endpoint.host.isEmpty()) {
    if (sink.journal)
      sink.journal(1, QStringLiteral("Modbus: не задан адрес устройства (свойство Host или "
                                     "переменная STENDOR_MODBUS_URL)"));
    return -1;
  }
  int index = -1;
  for (std::size_t i = 0; i < m_connections.size(); ++i)
    if (m_connections[i].connection && m_connections[i].connection->endpoint() == endpoint)
      index = static_cast<int>(i);
  if (index < 0) {
    index = static_cast<int>(m_connections.size());
    auto c = std::make_unique<Connection>(index, endpoint, m_options.connection, m_outbox);
    if (!c->start()) {
      if (sink.journal)
        sink.journal(1, QStringLiteral("Modbus: %1 не опрашивается: система не дала потока")
                            .arg(endpoint.text()));
      return -1;
    }
    m_connections.push_back(ConnectionRecord{std::move(c), 0});
  }
  ++m_connections[static_cast<std::size_t>(index)].users;
  m_subscribers.push_back(Subscriber{index, true, std::move(sink)});
  return static_cast<int>(m_subscribers.size() - 1);
}

int Client::addReader(const Endpoint& endpoint, const Point& point, int periodMs, Sink sink) {
  const int id = subscribe(endpoint, std::move(sink));
  if (id < 0) return id;
  const int connection = m_subscribers[static_cast<std::size_t>(id)].connection;
  m_connections[static_cast<std::size_t>(connection)].connection->addPoint(
      id, point, std::clamp(periodMs, kMinPeriodMs, kMaxPeriodMs));
  return id;
}

int Client::addWriter(const Endpoint& endpoint, Sink sink) {
  const int id = subscribe(endpoint, std::move(sink));
  if (id < 0) return id;
  const int connection = m_subscribers[static_cast<std::size_t>(id)].connection;
  m_connections[static_cast<std::size_t>(connection)].connection->addWriter(id);
  return id;
}

void Client::write(int subscriber, const Point& point, double value, bool multiple) {
  if (subscriber < 0 || static_cast<std::size_t>(subscriber) >= m_subscribers.size()) return;
  const Subscriber& s = m_subscribers[static_cast<std::size_t>(subscriber)];
  if (!s.live) return;
  const auto words =
      point.valid() && isWritable(point.table) ? encodeRegisters(value, point) : std::nullopt;
  if (!words) {
    m_outbox.post(Arrival{subscriber, 0, quality::kOutOfRange});
    return;
  }
  m_connections[static_cast<std::size_t>(s.connection)].connection->write(subscriber, point, *words,
                                                                          multiple);
}

void Client::remove(int subscriber) {
  if (subscriber < 0 || static_cast<std::size_t>(subscriber) >= m_subscribers.size()) return;
  Subscriber& s = m_subscribers[static_cast<std::size_t>(subscriber)];
  if (!s.live) return;
  s.live = false;
  s.sink = Sink{};
  ConnectionRecord& r = m_connections[static_cast<std::size_t>(s.connection)];
  r.connection->remove(subscriber);
  if (--r.users == 0) {
    // The thread may be inside a request: it is joined later, never waited for here.
    r.connection->requestStop();
    m_closing.push_back(std::move(r.connection));
  }
  reapFinished();
}

void Client::deliver() {
  OutboxContents c = m_outbox.take();
  // What was taken still names subscribers by index: none may be renumbered meanwhile.
  m_delivering = true;
  for (const JournalLine& line : c.journal) {
    for (Subscriber& s : m_subscribers) {
      if (s.live && s.connection == line.connection) {
        // The sink may end the run and so remove itself while it runs: call a copy.
        if (auto fn = s.sink.journal) fn(line.level, line.text);
        break;
      }
    }
  }
  for (const Arrival& a : c.arrivals) {
    if (a.subscriber < 0 || static_cast<std::size_t>(a.subscriber) >= m_subscribers.size())
      continue;
    // A sink may remove subscribers (its own included) while it runs: copy the callback.
    const Subscriber& s = m_subscribers[static_cast<std::size_t>(a.subscriber)];
    if (!s.live || !s.sink.value) continue;
    auto fn = s.sink.value;
    fn(a.value, a.quality);
  }
  m_delivering = false;
}

std::size_t Client::connectionCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_connections.begin(), m_connections.end(),
                    [](const ConnectionRecord& r) { return r.connection != nullptr; }));
}

}  // namespace modbus
