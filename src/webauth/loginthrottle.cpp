/*
 * Two tables of counters, one by name and one by peer, decide together whether a sign-in may be
 * checked, and either can refuse it. A caller asks begin before the check and must end it with
 * failed or succeeded for the same name and peer, or the place it took stays taken. Failures go
 * through count, which imposes the delays and has makeRoom free a place before a new key enters.
 */
#include "webauth/loginthrottle.h"

#include <algorithm>

namespace webauth {

// At least 1, so that makeRoom has an entry to erase whenever it finds a table full.
LoginThrottle::LoginThrottle(int maxTracked) : m_maxTracked(std::max(1, maxTracked)) {}

bool LoginThrottle::blocked(const Counters& counters, const QString& key, std::int64_t nowMs) {
  const auto it = counters.constFind(key);
  return it != counters.constEnd() && nowMs < it->blockedUntilMs;
}

bool LoginThrottle::mayTry(const QString& name, const QString& peer, std::int64_t nowMs) const {
  return !blocked(m_names, name, nowMs) && !blocked(m_peers, peer, nowMs);
}

// Failures of a window that has run out count as none. With 3 recent failures and 1 check running
// the sum is 4 and one more may start; with 2 running it is 5 and none may.
bool LoginThrottle::roomFor(const Counters& counters, const QHash<QString, int>& checking,
                            const QString& key, std::int64_t nowMs) {
  const auto it = counters.constFind(key);
  const bool counted = it != counters.constEnd() && nowMs - it->windowStartMs <= kWindowMs;
  return (counted ? it->failures : 0) + checking.value(key) < kFailuresAllowed;
}

void LoginThrottle::finish(QHash<QString, int>& checking, const QString& key) {
  const auto it = checking.find(key);
  if (it != checking.end() && --*it <= 0) checking.erase(it);
}

bool LoginThrottle::begin(const QString& name, const QString& peer, std::int64_t nowMs) {
  // Both keys are tested before either is raised, so a refusal leaves nothing to finish.
  if (!mayTry(name, peer, nowMs) || !roomFor(m_names, m_checkingNames, name, nowMs) ||
      !roomFor(m_peers, m_checkingPeers, peer, nowMs))
    return false;
  ++m_checkingNames[name];
  ++m_checkingPeers[peer];
  return true;
}

void LoginThrottle::failed(const QString& name, const QString& peer, std::int64_t nowMs) {
  finish(m_checkingNames, name);
  finish(m_checkingPeers, peer);
  count(m_names, name, nowMs);
  count(m_peers, peer, nowMs);
}

void LoginThrottle::succeeded(const QString& name, const QString& peer, std::int64_t) {
  finish(m_checkingNames, name);
  finish(m_checkingPeers, peer);
  m_names.remove(name);
}

void LoginThrottle::count(Counters& counters, const QString& key, std::int64_t nowMs) {
  auto it = counters.find(key);
  if (it == counters.end()) {
    makeRoom(counters, nowMs);
    it = counters.insert(key, Counter{nowMs, nowMs, 0, 0, 0});
  }
  Counter& c = *it;
  // A long quiet spell starts the delays over.
  if (nowMs - c.lastSeenMs > kLongestDelayMs && nowMs >= c.blockedUntilMs) c.lockouts = 0;
  c.lastSeenMs = nowMs;
  if (nowMs - c.windowStartMs > kWindowMs) {
    c.windowStartMs = nowMs;
    c.failures = 0;
  }
  if (++c.failures < kFailuresAllowed) return;
  // No earlier lockout gives 30 s, one gives 60 s, four give 480 s; five would give 960 s and are
  // held at 900 s. The bound on the shift keeps it from overflowing after many lockouts.
  const int doublings = std::min(c.lockouts, 10);
  c.blockedUntilMs = nowMs + std::min(kFirstDelayMs << doublings, kLongestDelayMs);
  ++c.lockouts;
  c.failures = 0;
  c.windowStartMs = nowMs;
}

void LoginThrottle::makeRoom(Counters& counters, std::int64_t nowMs) {
  if (counters.size() < m_maxTracked) return;
  // Quiet counters first: nothing within the longest delay and not blocked.
  for (auto it = counters.begin(); it != counters.end();) {
    if (nowMs >= it->blockedUntilMs && nowMs - it->lastSeenMs > kLongestDelayMs)
      it = counters.erase(it);
    else
      ++it;
  }
  if (counters.size() < m_maxTracked) return;
  const auto oldest = std::min_element(
      counters.begin(), counters.end(),
      [](const Counter& a, const Counter& b) { return a.lastSeenMs < b.lastSeenMs; });
  counters.erase(oldest);
}

}  // namespace webauth
