#pragma once
// The web view's signed-in sessions, each named by a random token its browser holds in a cookie,
// and the throttle of failed sign-ins. Times are milliseconds of one steady clock, passed in by
// the caller. Not thread-safe: the web server's thread owns it.

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

#include "webauth/loginthrottle.h"
#include "webauth/webusers.h"

namespace webauth {

struct SessionLimits {
  std::int64_t idleMs = 8LL * 60 * 60 * 1000;  // a session unused this long is gone
  int maxSessions = 256;                       // beyond it the least recently used is dropped
  int maxThrottled = 4096;                     // names and peers the throttle remembers, each
};

class WebSessions {
 public:
  explicit WebSessions(SessionLimits limits = {});

  // A new session of `user`: its token, 64 hexadecimal digits of 256 random bits.
  QString open(const WebUser& user, std::int64_t nowMs);
  // The session's user; using it keeps it alive. Unknown or idle too long: nullopt.
  std::optional<WebUser> find(const QString& token, std::int64_t nowMs);
  void close(const QString& token);
  // Ends every session of `name` (a user removed or changed).
  void closeUser(const QString& name);
  int count() const { return static_cast<int>(m_sessions.size()); }

  // The sign-in throttle (see loginthrottle.h).
  bool mayTry(const QString& name, const QString& peer, std::int64_t nowMs) const;
  bool beginTry(const QString& name, const QString& peer, std::int64_t nowMs);
  void failed(const QString& name, const QString& peer, std::int64_t nowMs);
  void succeeded(const QString& name, const QString& peer, std::int64_t nowMs);

 private:
  struct Session {
    WebUser user;
    std::int64_t lastUsedMs = 0;
  };

  SessionLimits m_limits;
  QHash<QString, Session> m_sessions;
  LoginThrottle m_throttle;
};

}  // namespace webauth
