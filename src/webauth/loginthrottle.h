#pragma once
// Slows down password guessing: after kFailuresAllowed failed sign-ins within a minute for one
// name or from one peer, that name or peer may not try again for a while, twice as long each
// time (from 30 s up to 15 min). Counters are kept for a bounded number of names and peers;
// the least recently seen are forgotten first. Not thread-safe: one owner calls it.

#include <QHash>
#include <QString>
#include <cstdint>

namespace webauth {

class LoginThrottle {
 public:
  static constexpr int kFailuresAllowed = 5;
  static constexpr std::int64_t kWindowMs = 60 * 1000;
  static constexpr std::int64_t kFirstDelayMs = 30 * 1000;
  static constexpr std::int64_t kLongestDelayMs = 15 * 60 * 1000;

  explicit LoginThrottle(int maxTracked = 4096);

  // Whether a sign-in of `name` from `peer` may be checked at `nowMs`.
  bool mayTry(const QString& name, const QString& peer, std::int64_t nowMs) const;
  // mayTry, counting checks still running as failures to come: true starts a check, which
  // failed or succeeded ends. So simultaneous guesses get no more checks than one after another.
  bool begin(const QString& name, const QString& peer, std::int64_t nowMs);
  void failed(const QString& name, const QString& peer, std::int64_t nowMs);
  // Forgets the name's failures (not the peer's: one good account must not clear a guesser).
  void succeeded(const QString& name, const QString& peer, std::int64_t nowMs);

  int trackedCount() const { return static_cast<int>(m_names.size() + m_peers.size()); }

 private:
  struct Counter {
    std::int64_t windowStartMs = 0;
    std::int64_t lastSeenMs = 0;
    std::int64_t blockedUntilMs = 0;
    int failures = 0;  // within the window
    int lockouts = 0;  // how often the delay was imposed; it doubles each time
  };
  using Counters = QHash<QString, Counter>;

  static bool blocked(const Counters& counters, const QString& key, std::int64_t nowMs);
  void count(Counters& counters, const QString& key, std::int64_t nowMs);
  void makeRoom(Counters& counters, std::int64_t nowMs);
  static bool roomFor(const Counters& counters, const QHash<QString, int>& checking,
                      const QString& key, std::int64_t nowMs);
  static void finish(QHash<QString, int>& checking, const QString& key);

  int m_maxTracked;  // per kind (names, peers)
  Counters m_names, m_peers;
  QHash<QString, int> m_checkingNames, m_checkingPeers;  // checks begun, not yet ended
};

}  // namespace webauth
