/*
 * Exercises the program's main window and the services around it: title, status bar, help pages,
 * recent files, Qt translations, outside close requests and lost units. Most tests act through the
 * fixture's frame and then read back what it shows or stores. Where the effect arrives through the
 * event loop, they spin it with a time limit until a condition holds. Some state outlives a single
 * call, such as the unit lists and files in the configuration folder, so the tests that change
 * these put them back at their end.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include "app/helptopic.h"
#include "app/helpwindow.h"
#include "app/qttranslations.h"
#include "app/recentfiles.h"
#include "automation/dispatchcall.h"
#include "project/projectfixture.h"
#include "runtime/unitlists.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

class ShellTest : public WindowProjectTest {
 protected:
  // Runs events in slices of at most 5 ms until the condition holds or the time is up. The
  // condition is tested before the first slice and once more for the result, so it must bear
  // repeated calls without side effects. A timeout gives false instead of hanging the test.
  bool pumpUntil(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  }
};

}  // namespace

TEST_F(ShellTest, TheTitleNamesTheProjectPath) {
  // With no path the title is the bare prefix, which keeps its trailing space.
  projectState().projectPath.clear();
  EXPECT_EQ(frame->windowTitleText(), QStringLiteral("SCADA-система STENDOR "));
  projectState().projectPath = QStringLiteral("/data/plan.sdx");
  EXPECT_EQ(frame->windowTitleText(), QStringLiteral("SCADA-система STENDOR /data/plan.sdx"));
}

TEST_F(ShellTest, OpeningThroughTheDocumentLoadsTheFileAndTheStatusBarCounts) {
  frame->openDocument(fixture("twins.sdx"));
  // Eight records are the six components and two links that the status text counts below. The wait
  // lets the load finish in the event loop instead of relying on it being done when openDocument
  // returns.
  ASSERT_TRUE(pumpUntil([&] { return common.recordCount() == 8; }));
  // The window title holds Qt's "[*]" placeholder, where the mark for unsaved changes goes;
  // windowTitle() returns it as written.
  EXPECT_EQ(frame->windowTitle(),
            QStringLiteral("SCADA-система STENDOR ") + fixture("twins.sdx") + QStringLiteral("[*]"));
  // Only the start is compared, since the figures after "cx = " are not fixed by this test.
  const QString counts = frame->countsText();
  EXPECT_TRUE(counts.startsWith(
      QStringLiteral("Количество компонентов = 6; соединительных линий = 2. cx = ")))
      << counts.toStdString();
  // Every timer tick shows the counts.
  ASSERT_TRUE(
      pumpUntil([&] { return frame->statusText().startsWith(QStringLiteral("Количество")); }));
}

TEST_F(ShellTest, HelpOpensTheTopicOfTheFirstSelectedComponent) {
  // Nothing is selected yet, so the topic falls back to the general page.
  EXPECT_EQ(app::helpTopic(common), QStringLiteral("1_About"));
  ASSERT_TRUE(open(fixture("twins.sdx")));
  common.selection() = {2};
  EXPECT_EQ(app::helpTopic(common), QStringLiteral("QOV_TestBlock_1"));
  // showHelp takes its topic from the selection, which therefore has to be set first.
  frame->showHelp();
  EXPECT_EQ(frame->lastHelpPage(),
            frame->workingFolder() + QStringLiteral("Help/QOV_TestBlock_1.htm"));
  common.selection().clear();
}

// The help window shows the shipped pages itself, follows their links back and forth, and says
// when a page cannot be read (a missing one, or one that is not a file).
TEST_F(ShellTest, TheHelpWindowShowsPagesFollowsLinksAndNamesAMissingPage) {
  QTemporaryDir help;
  // The file closes when the lambda returns, so its text is on disk before the window reads it. A
  // failed ASSERT leaves only the lambda, not the test.
  const auto page = [&](const char* name, const char* body) {
    QFile f(help.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body);
  };
  // The second link names a page that is deliberately not written; it serves the missing-page
  // check.
  page("1_About.htm",
       "<html><head><title>Обзор</title></head><body><a href=\"QOV_Button_1.htm\">Кнопка</a>"
       "<a href=\"QOV_Gone_1.htm\">нет</a></body></html>");
  page("QOV_Button_1.htm", "<html><head><title>Кнопка</title></head><body>кнопка</body></html>");
  app::HelpWindow window;
  window.showPage(help.filePath(QStringLiteral("1_About.htm")));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Справка — Обзор"));
  app::HelpBrowser* browser = window.browser();
  // Stands for a click on the link. The address is relative and resolves against the page shown,
  // so 1_About.htm has to be open first.
  browser->setSource(QUrl(QStringLiteral("QOV_Button_1.htm")));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Справка — Кнопка"));
  EXPECT_TRUE(browser->isBackwardAvailable());
  browser->backward();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Справка — Обзор"));
  EXPECT_TRUE(browser->isForwardAvailable());
  browser->setSource(QUrl(QStringLiteral("QOV_Gone_1.htm")));
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Страница справки не найдена")));
  EXPECT_TRUE(browser->toPlainText().contains(help.filePath(QStringLiteral("QOV_Gone_1.htm"))));
  // A device is not a page.
  window.showPage(QStringLiteral("/dev/zero"));
  // Reading this device would never reach an end, so the window has to give up on it without
  // trying to read it all.
  EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Страница справки не найдена")));
}

// The standard dialogs speak Russian: Qt's own translations are found and installed.
TEST_F(ShellTest, TheStandardDialogsSpeakRussian) {
  ASSERT_TRUE(app::installQtTranslations(*QCoreApplication::instance()))
      << "no qtbase_ru.qm in " << app::qtTranslationFolders().join(u' ').toStdString();
  // Built after the translators are installed, so that its buttons get their texts from them.
  QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Да"));
  EXPECT_EQ(box.button(QDialogButtonBox::No)->text(), QStringLiteral("&Нет"));
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
}

TEST_F(ShellTest, TheDataServerCanAskTheProgramToClose) {
  EXPECT_FALSE(frame->closeRequested());
  const QString request = platform::configFolder() + QStringLiteral("srv-close-request");
  QFile f(request);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Nothing is written: the presence of the empty file is the request.
  f.close();
  EXPECT_TRUE(pumpUntil([&] { return frame->closeRequested(); }));
  // A leftover file would ask a later frame using the same folder to close.
  QFile::remove(request);
}

TEST_F(ShellTest, ALostUnitWithNothingRegisteredIsOnlyJournalled) {
  automation::IDispatch* dc = frame->unit(runtime::kDcVoltmeterUnit);
  ASSERT_NE(dc, nullptr);
  // Property 900 reads as a list of calls to the unit, one per line, so an unchanged text means
  // that nothing was sent to it.
  const QString before = automation::getTextProperty(dc, 900);
  frame->onControlEvent(runtime::kDcVoltmeterUnit, 2, {});
  ASSERT_FALSE(frame->journalEntries().empty());
  EXPECT_EQ(frame->journalEntries().back().text,
            QStringLiteral("Потеряна связь с юнитом VoltmeterDC"));
  EXPECT_EQ(automation::getTextProperty(dc, 900), before);
  // With an entry registered, the unit is reconnected and the entry replayed.
  runtime::unitLists().list2.push_back({});
  frame->onControlEvent(runtime::kDcVoltmeterUnit, 2, {});
  // Order matters here: call 2, then call 1 with the unit's name, then the entry's values through
  // call 7. Comparing only the end ignores whatever was listed before.
  EXPECT_TRUE(automation::getTextProperty(dc, 900).endsWith(
      QStringLiteral("2()\n1(VoltMeterDC)\n7(-1,1)\n7(-2,0)\n7(0,-1)\n7(1,0)")));
  // The lists are shared by the whole process, so the entry would otherwise reach later tests.
  runtime::unitLists() = {};
}

TEST_F(ShellTest, RecentFilesKeepTheTenNewest) {
  app::RecentFiles recent;
  // Plans 0 to 11 make twelve entries, of which 2 to 11 remain. Adding plan5 again moves it to the
  // front without a second copy, so the order becomes 5, 11, 10 and so on, still ten long.
  for (int i = 0; i < 12; ++i) recent.add(QStringLiteral("/p/plan%1.sdx").arg(i));
  recent.add(QStringLiteral("/p/plan5.sdx"));
  app::RecentFiles again;
  // A second object reads the list back, which shows that add() stores it without a separate save.
  again.read();
  ASSERT_EQ(again.files().size(), 10);
  EXPECT_EQ(again.files().front(), QStringLiteral("/p/plan5.sdx"));
  EXPECT_EQ(again.files()[1], QStringLiteral("/p/plan11.sdx"));
  EXPECT_FALSE(again.files().contains(QStringLiteral("/p/plan1.sdx")));
  // The path has 46 characters and is cut to 30; the short one below stays whole.
  EXPECT_EQ(app::RecentFiles::displayName(
                QStringLiteral("/a/very/long/folder/name/for/projects/plan.sdx"))
                .size(),
            30);
  EXPECT_EQ(app::RecentFiles::displayName(QStringLiteral("/p/x.sdx")), QStringLiteral("/p/x.sdx"));
}
