#pragma once
// The web view's access through the users of the profile and the table of signed-in sessions
// (webauth): a viewer watches, an operator may also write. Failed sign-ins are throttled per
// name and per peer.

#include "web/webaccess.h"
#include "webauth/websessions.h"

namespace web {

class SessionAccess : public WebAccess {
 public:
  explicit SessionAccess(webauth::SessionLimits limits = {});

  WebRole roleOf(QByteArrayView token) override;
  QString userOf(QByteArrayView token) override;
  bool offersSignIn() const override { return true; }
  bool mayTry(const QString& name, const QString& peer) override;
  std::optional<WebRole> verify(const QString& name, const QString& password) const override;
  QByteArray openSession(const QString& name, WebRole role, const QString& peer) override;
  void noteFailure(const QString& name, const QString& peer) override;
  void closeSession(QByteArrayView token) override;

  int sessionCount() const { return m_sessions.count(); }

 private:
  // The session's user while the profile still has them with the same role.
  std::optional<webauth::WebUser> userFor(QByteArrayView token);

  webauth::WebSessions m_sessions;
};

}  // namespace web
