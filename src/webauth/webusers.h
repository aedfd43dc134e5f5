#pragma once
// The users who may sign in to the web view, kept in the profile's "WebUsers" section: one entry
// per user, "<role>:<password hash>" (see passwordhash.h). No password is ever kept in the clear.

#include <QString>
#include <QStringList>
#include <optional>

namespace webauth {

// Viewers watch; operators may also change values and start or stop the project.
enum class Role { Viewer, Operator };

struct WebUser {
  QString name;
  Role role = Role::Viewer;
};

inline constexpr int kMaxUserNameLength = 64;
inline constexpr int kMinPasswordLength = 8;

// "viewer", "operator"; roleFromName also reads them without regard to case.
QString roleName(Role role);
std::optional<Role> roleFromName(const QString& name);

// Why `name` cannot name a web user (empty, longer than kMaxUserNameLength, spaces at either end,
// control characters, or one of / \ : which the profile or a peer reads as separators); empty
// when it can.
QString userNameProblem(const QString& name);

// Creates or replaces the user. False with `error` set when the name is unfit, the password is
// shorter than kMinPasswordLength characters (or longer than the hash accepts), or the profile
// cannot be written. The profile file is made readable by its owner alone.
bool addWebUser(const QString& name, const QString& password, Role role, QString& error);

// False when there was no such user (or the profile cannot be written).
bool removeWebUser(const QString& name);

// The user when `password` is theirs. Takes one full derivation whether or not the user exists,
// and compares in constant time; a damaged entry never signs in.
std::optional<WebUser> verifyWebUser(const QString& name, const QString& password);

// The role the profile gives `name` now; nullopt when there is no such user or the entry is
// damaged. Reads the profile's cached entries only: cheap enough for every request.
std::optional<Role> webUserRole(const QString& name);
// The users' names, sorted.
QStringList webUserNames();

}  // namespace webauth
