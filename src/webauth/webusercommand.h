#pragma once
// The command-line modes that manage web users: --add-web-user NAME [--role viewer|operator]
// and --remove-web-user NAME.

#include <QString>

namespace webauth {

// Adds (or replaces) `name` with role `roleText` (empty: operator). The password is asked twice
// on the terminal without echo, or read as one line from stdin when stdin is no terminal. Prints
// one line to stdout and answers 0, or one line to stderr and answers 1.
int runAddWebUser(const QString& name, const QString& roleText);
// Removes `name`: 0, or one line to stderr and 1 when there is no such user.
int runRemoveWebUser(const QString& name);

}  // namespace webauth
