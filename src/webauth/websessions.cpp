/*
 * Keeps sessions in a table by token and passes sign-in attempts on to the throttle. open adds an
 * entry, find looks it up and renews it, and close and closeUser remove entries. open does not
 * consult the throttle: the caller runs beginTry, reports failed or succeeded, and calls open
 * itself. Nothing here locks, so calls must not overlap.
 */
#include "webauth/websessions.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>

namespace webauth {
namespace {

// Eight 32-bit words make 32 random bytes, written as the 64 lowercase hexadecimal digits that
// sessionTokenFromCookieHeader accepts.
QString freshToken() {
  std::array<quint32, 8> words{};
  QRandomGenerator::system()->generate(words.begin(), words.end());
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(words.data()), sizeof words).toHex());
}

}  // namespace

WebSessions::WebSessions(SessionLimits limits) : m_limits(limits), m_throttle(limits.maxThrottled) {
  // With 0, the loop in open would look for the oldest session in an empty table.
  m_limits.maxSessions = std::max(1, m_limits.maxSessions);
}

QString WebSessions::open(const WebUser& user, std::int64_t nowMs) {
  // Idle sessions go first, then the least recently used while the table is full.
  for (auto it = m_sessions.begin(); it != m_sessions.end();)
    it = nowMs - it->lastUsedMs > m_limits.idleMs ? m_sessions.erase(it) : std::next(it);
  while (m_sessions.size() >= m_limits.maxSessions) {
    const auto oldest = std::min_element(
        m_sessions.begin(), m_sessions.end(),
        [](const Session& a, const Session& b) { return a.lastUsedMs < b.lastUsedMs; });
    m_sessions.erase(oldest);
  }
  QString token = freshToken();
  while (m_sessions.contains(token)) token = freshToken();
  m_sessions.insert(token, Session{user, nowMs});
  return token;
}

std::optional<WebUser> WebSessions::find(const QString& token, std::int64_t nowMs) {
  const auto it = m_sessions.find(token);
  if (it == m_sessions.end()) return std::nullopt;
  // An idle session ends here even when open has not run since to clear it out. One last used
  // exactly idleMs ago is still valid.
  if (nowMs - it->lastUsedMs > m_limits.idleMs) {
    m_sessions.erase(it);
    return std::nullopt;
  }
  // An earlier nowMs must not move the last use back and so shorten the session.
  it->lastUsedMs = std::max(it->lastUsedMs, nowMs);
  return it->user;
}

void WebSessions::close(const QString& token) {
  m_sessions.remove(token);
}

// One name may hold several sessions, since open does not replace an earlier one of the same name.
void WebSessions::closeUser(const QString& name) {
  m_sessions.removeIf([&name](const auto& entry) { return entry.value().user.name == name; });
}

bool WebSessions::mayTry(const QString& name, const QString& peer, std::int64_t nowMs) const {
  return m_throttle.mayTry(name, peer, nowMs);
}

bool WebSessions::beginTry(const QString& name, const QString& peer, std::int64_t nowMs) {
  return m_throttle.begin(name, peer, nowMs);
}

void WebSessions::failed(const QString& name, const QString& peer, std::int64_t nowMs) {
  m_throttle.failed(name, peer, nowMs);
}

void WebSessions::succeeded(const QString& name, const QString& peer, std::int64_t nowMs) {
  m_throttle.succeeded(name, peer, nowMs);
}

}  // namespace webauth
