#pragma once
// Who may do what in the browser. A signed-in session's token answers a role; the server asks
// before every write, and without an answer nobody may write. Signing in is optional: an access
// that offers it checks names and passwords (slowly, on a worker thread) and opens sessions.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace web {

enum class WebRole { None, Viewer, Operator };

QString roleText(WebRole role);  // "viewer", "operator", "" for None

class WebAccess {
 public:
  virtual ~WebAccess() = default;
  // The role of the session `token` names; None for an unknown or expired one. Server's thread.
  virtual WebRole roleOf(QByteArrayView token) = 0;
  // The user's name of the session, empty when none.
  virtual QString userOf(QByteArrayView token) {
    (void)token;
    return {};
  }

  // Sign-in; none offered unless overridden.
  virtual bool offersSignIn() const { return false; }
  // Server's thread: false while the name or the peer must wait after failures (checks still
  // running count as failures). True begins a check: openSession or noteFailure ends it.
  virtual bool mayTry(const QString& name, const QString& peer) {
    (void)name, (void)peer;
    return false;
  }
  // Any thread (it takes its time): the user's role when `password` is theirs.
  virtual std::optional<WebRole> verify(const QString& name, const QString& password) const {
    (void)name, (void)password;
    return std::nullopt;
  }
  // Server's thread, after verify: a new session's token (an empty one on failure)…
  virtual QByteArray openSession(const QString& name, WebRole role, const QString& peer) {
    (void)name, (void)role, (void)peer;
    return {};
  }
  // …or the failure counted against the name and the peer.
  virtual void noteFailure(const QString& name, const QString& peer) { (void)name, (void)peer; }
  virtual void closeSession(QByteArrayView token) { (void)token; }
};

// The name of the cookie that carries the session's token.
inline constexpr const char* kSessionCookie = "stendor_session";

// The value of cookie `name` in a Cookie header ("a=1; stendor_session=…"); empty when absent.
QByteArray cookieValue(QByteArrayView cookieHeader, QByteArrayView name);

}  // namespace web
