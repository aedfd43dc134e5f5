#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <functional>

#include "app/commandline.h"
#include "app/frametimers.h"
#include "app/headlessrun.h"
#include "app/host.h"
#include "app/mainframe.h"
#include "platform/messages.h"
#include "platform/stendorhome.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projectloader.h"
#include "project/session.h"
#include "runtime/sharedbuffers.h"
#include "support/testmodules.h"
#include "views/childframe.h"

namespace {

QString fixture(const char* name) {
  return testsupport::testDataFolder() + u'/' + QString::fromLatin1(name);
}

// Notes any main window that is built meanwhile: every one gets children as it is made.
class MainWindowSpy : public QObject {
 public:
  MainWindowSpy() { QCoreApplication::instance()->installEventFilter(this); }
  ~MainWindowSpy() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded && qobject_cast<QMainWindow*>(object)) seen = true;
    return false;
  }
  bool seen = false;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    QDir().mkpath(platform::workingFolder());
  }
  project::ScopedSession session;
};

}  // namespace

TEST_F(HostTest, HeadlessRunAndDumpBuildNoMainWindow) {
  const QStringList modes[] = {
      {QStringLiteral("--headless"), QStringLiteral("--dump"), fixture("twins.sdx")},
      {QStringLiteral("--headless"), QStringLiteral("--run"), fixture("run.sdx"),
       QStringLiteral("--for"), QStringLiteral("50"), QStringLiteral("--dump")},
  };
  for (const QStringList& arguments : modes) {
    const app::CommandLine cl =
        app::parseCommandLine(QStringList{QStringLiteral("stendor")} + arguments);
    ASSERT_TRUE(cl.error.isEmpty()) << cl.error.toStdString();
    ASSERT_TRUE(app::isHeadlessMode(cl));
    MainWindowSpy spy;
    QByteArray output;
    EXPECT_EQ(app::runHeadlessMode(cl, output), 0) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(output.startsWith("{\"path\":")) << output.left(80).toStdString();
    EXPECT_FALSE(spy.seen) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(project::pageTable().empty());  // the host took its pages with it
  }
  // The spy does see a main window when one is built.
  MainWindowSpy spy;
  { app::CMainFrame frame; }
  EXPECT_TRUE(spy.seen);
}

TEST_F(HostTest, AHostAloneOpensAProjectOnPlainPageFrames) {
  app::Host host;
  ASSERT_TRUE(host.create());
  ASSERT_TRUE(project::OpenProject(host, fixture("twins.sdx")));
  QApplication::processEvents();
  ASSERT_FALSE(project::pageTable().empty());
  for (const project::PageRecord& page : project::pageTable()) {
    auto* frame = dynamic_cast<views::CChildFrame*>(page.frame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->parentWidget(), nullptr);
    EXPECT_EQ(frame->windowTitle(), page.name);  // titled from the page table after the load
  }
  EXPECT_GT(project::CCommon::instance().recordCount(), 0);
  // Without a ribbon the size boxes keep what the project set, for the writer.
  EXPECT_FALSE(host.feedback().ribbonWidthText().isEmpty());
  host.discardProject();
  EXPECT_TRUE(project::pageTable().empty());
  EXPECT_EQ(project::CCommon::instance().recordCount(), 0);
}

TEST_F(HostTest, AnOpenRequestPendingAtExitIsDroppedNotDelivered) {
  // The request is posted; the frame goes before the event loop delivers it. Discarding the
  // project at exit delivers posted messages, and the open must not land in the dying frame.
  for (bool window : {true, false}) {
    {
      std::unique_ptr<app::Host> host =
          window ? std::make_unique<app::CMainFrame>() : std::make_unique<app::Host>();
      ASSERT_TRUE(host->create());
      host->openDocument(fixture("twins.sdx"));
    }
    EXPECT_TRUE(project::pageTable().empty()) << window;
    EXPECT_EQ(project::CCommon::instance().recordCount(), 0) << window;
  }
}

TEST_F(HostTest, TheJournalInMemoryKeepsTheNewestEntriesAndTheBuffersGoWithTheProject) {
  app::Host host;
  ASSERT_TRUE(host.create());
  const int n = static_cast<int>(app::kMaxJournalEntries) + 3;
  for (int i = 0; i < n; ++i) host.journal(2, 1, QString::number(i));
  ASSERT_EQ(host.journalEntries().size(), app::kMaxJournalEntries);
  EXPECT_EQ(host.journalEntries().back().text, QString::number(n - 1));
  EXPECT_EQ(host.journalEntries().front().text,
            QString::number(n - static_cast<int>(app::kMaxJournalEntries)));

  runtime::allocateSharedBuffer(2000000);
  runtime::allocateSharedBuffer(8);
  host.discardProject();
  EXPECT_EQ(runtime::sharedBufferCount(), 0);
}

namespace {

// What a window would show of the host's timers.
struct ShownFeedback : project::UiFeedback {
  void setStatusText(const QString& text) override { status = text; }
  void updateTitle() override { ++titles; }
  QString status;
  int titles = 0;
};

bool pumpUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

}  // namespace

TEST_F(HostTest, TheTitleTimerRunsOnlyForAWindowAndTheCountsFollowTheTable) {
  app::Host host;
  ASSERT_TRUE(host.create());
  // Alone, nothing shows a title: the host does not wake for it.
  EXPECT_FALSE(platform::isTimerActive(host.handle(), app::timer::kTitle));

  ShownFeedback shown;
  host.setFeedback(&shown);
  EXPECT_TRUE(platform::isTimerActive(host.handle(), app::timer::kTitle));
  ASSERT_TRUE(pumpUntil([&] { return shown.titles > 0 && !shown.status.isEmpty(); }));
  EXPECT_EQ(shown.status, host.countsText());

  // Text written by loading or saving gives way to the counts at the next tick, even when no
  // count changed.
  shown.status = QStringLiteral("Строка состояния");
  ASSERT_TRUE(pumpUntil([&] { return shown.status == host.countsText(); }));

  project::CCommon::instance().appendLinkRecord(nullptr);
  ASSERT_TRUE(pumpUntil([&] { return shown.status == host.countsText(); }));
  EXPECT_TRUE(shown.status.contains(QStringLiteral("соединительных линий = 1.")))
      << shown.status.toStdString();

  host.setFeedback(nullptr);
  EXPECT_FALSE(platform::isTimerActive(host.handle(), app::timer::kTitle));
  project::CCommon::instance().clear();
}
