/*
 * Runs the two console modes that add and remove web users, and turns each outcome into one line
 * of text and an exit code of 0 or 1. Adding settles the role and checks the name before it asks
 * for a password, so a bad argument fails without a prompt. From the name check on, one error
 * string is handed from step to step, and the step that fails leaves its reason there for fail()
 * to print.
 */
#include "webauth/webusercommand.h"

#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <optional>
#include <string>

#include "webauth/webusers.h"

namespace webauth {
namespace {

void printLine(FILE* out, const QString& text) {
  const QByteArray bytes = (text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
  std::fflush(out);
}

int fail(const QString& why) {
  printLine(stderr, QStringLiteral("stendor: ") + why);
  return 1;
}

// One line of stdin without its line end; nullopt at once at the end of input. Reads at most a
// little more than any password may hold.
std::optional<QString> readLine() {
  std::string line;
  int c = 0;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
    // Tested before the push, so a line may reach 4097 bytes; one byte more gives nullopt.
    if (line.size() > 4096) return std::nullopt;
    line.push_back(static_cast<char>(c));
  }
  // An empty line ended by a newline is an empty answer, not nullopt, and a last line without a
  // newline still counts.
  if (c == EOF && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  QString text = QString::fromStdString(line);
  // Wipe our copy; the QString is the one the hash needs.
  std::fill(line.begin(), line.end(), '\0');
  return text;
}

// Asks on stderr with echo off; the terminal is restored before the answer is used.
std::optional<QString> askHidden(const QString& prompt) {
  std::fputs(prompt.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
  termios saved{};
  const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (canHide) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // With ECHO off, ECHONL still shows the newline, so the next prompt starts on its own line.
    quiet.c_lflag |= ECHONL;
    // TCSAFLUSH drops unread terminal input, so keys hit before the prompt do not slip into the
    // password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::optional<QString> answer = readLine();
  if (canHide) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return answer;
}

std::optional<QString> readPassword(QString& error) {
  if (!isatty(STDIN_FILENO)) {
    std::optional<QString> line = readLine();
    if (!line) error = QStringLiteral("no password on stdin");
    return line;
  }
  const std::optional<QString> first = askHidden(QStringLiteral("Password: "));
  const std::optional<QString> second =
      first ? askHidden(QStringLiteral("Password again: ")) : std::nullopt;
  if (!first || !second) {
    error = QStringLiteral("no password given");
    return std::nullopt;
  }
  if (*first != *second) {
    error = QStringLiteral("the passwords differ");
    return std::nullopt;
  }
  return first;
}

}  // namespace

int runAddWebUser(const QString& name, const QString& roleText) {
  const std::optional<Role> role =
      roleText.isEmpty() ? std::optional(Role::Operator) : roleFromName(roleText);
  if (!role) return fail(QStringLiteral("--role is viewer or operator"));
  QString error = userNameProblem(name);
  if (!error.isEmpty()) return fail(error);
  const std::optional<QString> password = readPassword(error);
  if (!password) return fail(error);
  // Password length is judged in here, so seven characters are refused only after both prompts.
  if (!addWebUser(name, *password, *role, error)) return fail(error);
  printLine(stdout, QStringLiteral("web user %1 saved (%2)").arg(name, roleName(*role)));
  return 0;
}

int runRemoveWebUser(const QString& name) {
  if (!removeWebUser(name)) return fail(QStringLiteral("no web user ") + name);
  printLine(stdout, QStringLiteral("web user %1 removed").arg(name));
  return 0;
}

}  // namespace webauth
