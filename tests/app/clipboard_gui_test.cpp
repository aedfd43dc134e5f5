// Copy in one Stendor window, paste in another process's window, through the system clipboard.
// Needs a display shared by both processes (xvfb-run); skipped offscreen.

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "project/projectfixture.h"
#include "support/liveskip.h"
#include "views/childframe.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

// The environment variable that makes this binary the pasting side: the file it reports to.
constexpr const char* kChildReport = "STENDOR_CLIPBOARD_PASTE_REPORT";

class ClipboardGuiTest : public WindowProjectTest {
 protected:
  static bool onDisplay() { return QGuiApplication::platformName() == u"xcb"; }
};

}  // namespace

// The pasting side, run by the test below in a process of its own (its own home folder, so no
// "copy.xml" of the copying side can help): pastes into a new page and writes what it got.
TEST_F(ClipboardGuiTest, PastingSideOfTheTwoProcessCopy) {
  const QString report = qEnvironmentVariable(kChildReport);
  if (report.isEmpty()) GTEST_SKIP() << "run by CopiesComponentsBetweenTwoProcesses";
  frame->newPage();
  // The other process's clipboard may reach this one's X connection a moment after the start
  // (later still on a loaded machine or under the sanitizers).
  QElapsedTimer waited;
  waited.start();
  const auto offered = [] {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QStringLiteral("application/x-stendor-objects+xml"));
  };
  while (!offered() && waited.elapsed() < 30000) QTest::qWait(20);
  frame->pasteIntoActivePage();
  QFile out(report);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QByteArray::number(common.componentCount()) + ' ' +
            QByteArray::number(common.linkCount()));
}

TEST_F(ClipboardGuiTest, CopiesComponentsBetweenTwoProcesses) {
  REQUIRE_LIVE(onDisplay(), "a display for the system clipboard");
  if (qEnvironmentVariableIsSet(kChildReport)) GTEST_SKIP();
  ASSERT_TRUE(open(fixture("twins.sdx")));
  common.clearSelection();
  common.select(2);  // the design twins of A and B, linked
  common.select(3);
  frame->copySelection();
  // The clipboard is this process's before the other one looks.
  QElapsedTimer owned;
  owned.start();
  while (!QGuiApplication::clipboard()->ownsClipboard() && owned.elapsed() < 10000)
    QTest::qWait(10);
  ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());

  QTemporaryDir dir;
  const QString report = dir.filePath(QStringLiteral("report"));
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildReport), report);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ClipboardGuiTest.PastingSideOfTheTwoProcessCopy")});
  ASSERT_TRUE(child.waitForStarted());
  // This process owns the clipboard: it must keep serving it while the other one pastes.
  QElapsedTimer t;
  t.start();
  while (child.state() != QProcess::NotRunning && t.elapsed() < 60000) QTest::qWait(10);
  ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
  QFile in(report);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // Both twins of A and B, and the link between them.
  EXPECT_EQ(in.readAll(), QByteArray("4 1"));
}
