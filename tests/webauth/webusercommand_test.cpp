/*
 * Runs the STENDOR_EXECUTABLE program as a child process to add and remove web users, then checks
 * the result from this process through verifyWebUser and webUserNames. The child inherits this
 * process's environment, so both work on one profile. A check here may still see the state before
 * the child's write, so it polls while running the event loop. Each test counts on a profile
 * without web users at its start, and the first one leaves boris behind.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/profile.h"
#include "webauth/webusers.h"

using namespace webauth;

namespace {

struct Answer {
  // Stays -1 when the program did not start, ran out of time or crashed, which matches neither the
  // 0 nor the 1 the tests expect.
  int exitCode = -1;
  QByteArray out, err;
};

// The program on the test's STENDOR_HOME with `input` on stdin (a pipe, so no terminal).
Answer stendor(const QStringList& arguments, const QByteArray& input) {
  QProcess process;
  process.setProgram(QStringLiteral(STENDOR_EXECUTABLE));
  process.setArguments(arguments);
  process.start();
  if (!process.waitForStarted(30000)) return {};
  process.write(input);
  // Gives the program end of file after the input; without it, input that has no line end would
  // leave a reader waiting for more.
  process.closeWriteChannel();
  if (!process.waitForFinished(60000)) {
    process.kill();
    // Reaps the killed child before the QProcess is destroyed.
    process.waitForFinished();
    return {};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput(), process.readAllStandardError()};
}

// The user as this process reads the profile once the change of another process has been
// noticed (the profile learns of it through the event loop).
std::optional<WebUser> verifiedAfterChange(const QString& name, const QString& password) {
  QElapsedTimer waited;
  waited.start();
  std::optional<WebUser> user = verifyWebUser(name, password);
  // The 50 ms is an upper bound for handling events, not a pause. After 10 seconds without success
  // the result stays empty and the caller's assertion fails.
  while (!user && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    user = verifyWebUser(name, password);
  }
  return user;
}

// Counts line ends, so 1 means a single finished line; text without a final newline counts one
// less.
int lines(const QByteArray& text) {
  return static_cast<int>(text.count('\n'));
}

}  // namespace

TEST(WebUserCommand, AddsReplacesAndRemovesUsers) {
  Answer a = stendor({QStringLiteral("--add-web-user"), QStringLiteral("anna")}, "pass-word-1\n");
  ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
  EXPECT_EQ(lines(a.out), 1);
  EXPECT_TRUE(a.err.isEmpty()) << a.err.toStdString();
  auto anna = verifiedAfterChange(QStringLiteral("anna"), QStringLiteral("pass-word-1"));
  ASSERT_TRUE(anna);
  // No --role was given, so this pins the default role.
  EXPECT_EQ(anna->role, Role::Operator);

  // A script's line may end in CR LF, or not at all.
  a = stendor({QStringLiteral("--add-web-user"), QStringLiteral("anna"), QStringLiteral("--role"),
               QStringLiteral("viewer")},
              "other-word\r\n");
  ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
  // The new password differs from the old, so this cannot succeed on the entry from before the
  // replacement.
  anna = verifiedAfterChange(QStringLiteral("anna"), QStringLiteral("other-word"));
  ASSERT_TRUE(anna);
  EXPECT_EQ(anna->role, Role::Viewer);
  a = stendor({QStringLiteral("--add-web-user"), QStringLiteral("boris")}, "no-line-end");
  ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
  EXPECT_TRUE(verifiedAfterChange(QStringLiteral("boris"), QStringLiteral("no-line-end")));

  a = stendor({QStringLiteral("--remove-web-user"), QStringLiteral("anna")}, {});
  EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
  EXPECT_EQ(lines(a.out), 1);
  EXPECT_EQ(webUserNames(), QStringList{QStringLiteral("boris")});
  // A running program that reads the profile hears of the removal.
  QElapsedTimer waited;
  waited.start();
  // The reverse wait: it polls until the old login stops working. The loop can also end by
  // timeout, hence the check after it.
  while (verifyWebUser(QStringLiteral("anna"), QStringLiteral("other-word")) &&
         waited.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(verifyWebUser(QStringLiteral("anna"), QStringLiteral("other-word")));
  a = stendor({QStringLiteral("--remove-web-user"), QStringLiteral("anna")}, {});
  EXPECT_EQ(a.exitCode, 1);
  EXPECT_EQ(lines(a.err), 1);
}

TEST(WebUserCommand, RefusalsSayWhyOnOneLine) {
  struct Case {
    QStringList arguments;
    QByteArray input;
  };
  // Each case breaks one rule: password too short, no password, a slash in the name, an unknown
  // role. "long enough" has 11 characters, so the last two cannot fail for their password.
  const Case cases[] = {
      {{QStringLiteral("--add-web-user"), QStringLiteral("anna")}, "short\n"},
      {{QStringLiteral("--add-web-user"), QStringLiteral("anna")}, ""},
      {{QStringLiteral("--add-web-user"), QStringLiteral("a/b")}, "long enough\n"},
      {{QStringLiteral("--add-web-user"), QStringLiteral("anna"), QStringLiteral("--role"),
        QStringLiteral("admin")},
       "long enough\n"},
  };
  for (const Case& c : cases) {
    const Answer a = stendor(c.arguments, c.input);
    EXPECT_EQ(a.exitCode, 1) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(lines(a.err), 1) << a.err.toStdString();
    EXPECT_TRUE(a.out.isEmpty());
  }
  EXPECT_TRUE(webUserNames().isEmpty());
}
