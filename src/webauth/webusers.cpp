/*
 * Keeps the web users as entries of one profile section, with the user's name as the key and the
 * role name, a colon and the password hash as the value. Adding, signing in and looking up a role
 * share that layout: the text before the first colon is the role, the rest is the hash. Each
 * function that takes a user's name puts it through userNameProblem first, so an unfit name
 * neither reads nor writes an entry.
 */
#include "webauth/webusers.h"

#include <QFile>

#include "platform/profile.h"
#include "platform/stendorhome.h"
#include "webauth/passwordhash.h"

namespace webauth {
namespace {

const QString kSection = QStringLiteral("WebUsers");

// Format characters such as direction marks are invisible, so two different names could look
// alike. The line and paragraph separators have Unicode categories of their own and need the
// explicit tests.
bool isControl(QChar c) {
  return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
         c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

}  // namespace

QString roleName(Role role) {
  return role == Role::Operator ? QStringLiteral("operator") : QStringLiteral("viewer");
}

std::optional<Role> roleFromName(const QString& name) {
  if (name.compare(QLatin1String("operator"), Qt::CaseInsensitive) == 0) return Role::Operator;
  if (name.compare(QLatin1String("viewer"), Qt::CaseInsensitive) == 0) return Role::Viewer;
  return std::nullopt;
}

QString userNameProblem(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("a web user needs a name");
  // size() counts UTF-16 units, so a character outside the basic plane uses up two of the 64.
  if (name.size() > kMaxUserNameLength)
    return QStringLiteral("a web user's name has at most %1 characters").arg(kMaxUserNameLength);
  if (name.front().isSpace() || name.back().isSpace())
    return QStringLiteral("a web user's name cannot begin or end with a space");
  for (const QChar c : name) {
    if (isControl(c)) return QStringLiteral("a web user's name cannot hold control characters");
    if (c == u'/' || c == u'\\' || c == u':')
      return QStringLiteral("a web user's name cannot hold / \\ or :");
  }
  // A lone surrogate would not survive the profile's UTF-8.
  if (QString::fromUtf8(name.toUtf8()) != name)
    return QStringLiteral("a web user's name must be valid text");
  return {};
}

bool addWebUser(const QString& name, const QString& password, Role role, QString& error) {
  error = userNameProblem(name);
  if (!error.isEmpty()) return false;
  if (password.size() < kMinPasswordLength) {
    error =
        QStringLiteral("a web user's password has at least %1 characters").arg(kMinPasswordLength);
    return false;
  }
  // The minimum counts UTF-16 units but this maximum counts UTF-8 bytes: eight Cyrillic letters
  // pass the first test and weigh 16 bytes here.
  if (password.toUtf8().size() > kMaxPasswordBytes) {
    error = QStringLiteral("a web user's password has at most %1 bytes").arg(kMaxPasswordBytes);
    return false;
  }
  if (!platform::profile::writeString(kSection, name,
                                      roleName(role) + u':' + hashPassword(password))) {
    error = QStringLiteral("cannot write the profile");
    return false;
  }
  // Hashes are for the owner's eyes only: a readable hash can be guessed at offline. Later
  // rewrites of the profile keep the file's permissions.
  QFile::setPermissions(platform::profileFile(), QFile::ReadOwner | QFile::WriteOwner);
  return true;
}

bool removeWebUser(const QString& name) {
  if (!userNameProblem(name).isEmpty() || !platform::profile::entries(kSection).contains(name))
    return false;
  return platform::profile::removeEntry(kSection, name);
}

std::optional<WebUser> verifyWebUser(const QString& name, const QString& password) {
  // Length is no secret; an over-long password is refused before it costs anything.
  if (password.toUtf8().size() > kMaxPasswordBytes) return std::nullopt;
  const QString stored =
      userNameProblem(name).isEmpty() ? platform::profile::getString(kSection, name) : QString();
  const qsizetype colon = stored.indexOf(u':');
  // A missing colon gives -1 and a leading one gives 0; both leave the role unset, as does an
  // unknown role name.
  const std::optional<Role> role =
      colon > 0 ? roleFromName(stored.left(colon)) : std::optional<Role>();
  // An unknown user's check fails on an empty hash after the same derivation.
  const bool matches = passwordMatches(password, role ? stored.mid(colon + 1) : QString());
  // A missing role is acted on only here, after passwordMatches has run, so that it does not
  // shorten the check.
  if (!matches || !role) return std::nullopt;
  return WebUser{name, *role};
}

std::optional<Role> webUserRole(const QString& name) {
  if (!userNameProblem(name).isEmpty()) return std::nullopt;
  const QString stored = platform::profile::getString(kSection, name);
  const qsizetype colon = stored.indexOf(u':');
  // The hash is not looked at, so this says what a user may do, not that a sign-in would succeed.
  return colon > 0 ? roleFromName(stored.left(colon)) : std::nullopt;
}

QStringList webUserNames() {
  QStringList names = platform::profile::entries(kSection);
  names.sort();
  return names;
}

}  // namespace webauth
