#pragma once
// Who may do what in the browser: a signed-in session's token answers a role. The server asks
// before every write; without an answer nobody may write.

#include <QByteArray>
#include <QByteArrayView>

namespace web {

enum class WebRole { None, Viewer, Operator };

class WebAccess {
 public:
  virtual ~WebAccess() = default;
  // The role of the session `token` names; None for an unknown or expired one.
  virtual WebRole roleOf(QByteArrayView token) const = 0;
};

// The name of the cookie that carries the session's token.
inline constexpr const char* kSessionCookie = "stendor_session";

// The value of cookie `name` in a Cookie header ("a=1; stendor_session=…"); empty when absent.
QByteArray cookieValue(QByteArrayView cookieHeader, QByteArrayView name);

}  // namespace web
