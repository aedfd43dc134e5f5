/*
 * Answers the web server's questions about sessions from two sources: the session table, asked
 * with the steady clock, and the profile's users, asked anew at each lookup. Both roleOf and
 * userOf go through userFor, so neither outlives a change in the profile. A sign-in runs mayTry,
 * then verify, then openSession or noteFailure.
 */
#include "web/sessionaccess.h"

#include <QDeadlineTimer>

#include "webauth/webusers.h"

namespace web {

namespace {

// The sessions' clock: steady, so a change of the wall clock neither ends nor prolongs them.
std::int64_t now() {
  return QDeadlineTimer::current().deadline();
}

// Whatever is not Operator becomes Viewer, the lesser right.
WebRole roleOfUser(webauth::Role role) {
  return role == webauth::Role::Operator ? WebRole::Operator : WebRole::Viewer;
}

}  // namespace

SessionAccess::SessionAccess(webauth::SessionLimits limits) : m_sessions(limits) {}

std::optional<webauth::WebUser> SessionAccess::userFor(QByteArrayView token) {
  std::optional<webauth::WebUser> user =
      m_sessions.find(QString::fromLatin1(token.toByteArray()), now());
  // A user removed or given another role since signing in keeps nothing of the old session.
  if (user && webauth::webUserRole(user->name) != user->role) {
    m_sessions.closeUser(user->name);
    return std::nullopt;
  }
  return user;
}

WebRole SessionAccess::roleOf(QByteArrayView token) {
  const std::optional<webauth::WebUser> user = userFor(token);
  return user ? roleOfUser(user->role) : WebRole::None;
}

QString SessionAccess::userOf(QByteArrayView token) {
  const std::optional<webauth::WebUser> user = userFor(token);
  return user ? user->name : QString();
}

bool SessionAccess::mayTry(const QString& name, const QString& peer) {
  return m_sessions.beginTry(name, peer, now());
}

// Leaves m_sessions alone, so it can run on a worker while the server's thread uses the table.
std::optional<WebRole> SessionAccess::verify(const QString& name, const QString& password) const {
  const std::optional<webauth::WebUser> user = webauth::verifyWebUser(name, password);
  if (!user) return std::nullopt;
  return roleOfUser(user->role);
}

// Ends the try begun by mayTry, then opens the session with the role as verified; userFor compares
// that role with the profile at the first use.
QByteArray SessionAccess::openSession(const QString& name, WebRole role, const QString& peer) {
  m_sessions.succeeded(name, peer, now());
  const webauth::WebUser user{
      name, role == WebRole::Operator ? webauth::Role::Operator : webauth::Role::Viewer};
  return m_sessions.open(user, now()).toLatin1();
}

void SessionAccess::noteFailure(const QString& name, const QString& peer) {
  m_sessions.failed(name, peer, now());
}

void SessionAccess::closeSession(QByteArrayView token) {
  m_sessions.close(QString::fromLatin1(token.toByteArray()));
}

}  // namespace web
