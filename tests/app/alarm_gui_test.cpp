// The alarms as an operator meets them in the main window: the demo's alarm in the alarm pane, on
// the status bar's count and on the banner of its operator page; acknowledged from the pane.

#include <gtest/gtest.h>
#include <QDockWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/alarmstatus.h"
#include "automation/classregistry.h"
#include "panes/alarmview.h"
#include "platform/commandids.h"
#include "platform/widgets/windowops.h"
#include "project/libraryentry.h"
#include "project/projectfixture.h"
#include "project/projectwriter.h"
#include "views/childframe.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

class AlarmGuiTest : public WindowProjectTest {
 protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    static const bool registered = [] {
      for (const char* file : {STENDOR_MEASUREMENT_MODULE, STENDOR_ALARMBANNER_MODULE})
        if (automation::failed(automation::classes::registerModule(QString::fromUtf8(file))))
          return false;
      return true;
    }();
    ASSERT_TRUE(registered);
  }
  void TearDown() override {
    if (frame && frame->isRunning()) frame->runCommand();
    WindowProjectTest::TearDown();
  }
  bool pumpUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(5);
    return done();
  }
  QWidget* bannerWidget() {
    for (int i = 0; i < common.recordCount(); ++i)
      if (rec(i).progId == QLatin1String("QOV.AlarmBanner.1") && rec(i).hasLiveControl())
        return platform::widgetFromHandle(rec(i).controlWindow());
    return nullptr;
  }
  QString bannerText() {
    for (int i = 0; i < common.recordCount(); ++i)
      if (rec(i).progId == QLatin1String("QOV.AlarmBanner.1") && rec(i).hasLiveControl()) {
        automation::Variant lines;
        automation::invokeMethod(rec(i).dispatch(), 1, {}, &lines);
        return lines.toText();
      }
    return QStringLiteral("(no banner)");
  }
  QDockWidget* alarmDock() { return frame->findChild<QDockWidget*>(QStringLiteral("Тревоги")); }
};

}  // namespace

TEST_F(AlarmGuiTest, TheDemoAlarmIsShownCountedAndAcknowledgedFromThePane) {
  ASSERT_TRUE(open(QStringLiteral(STENDOR_SOURCE_DIR "/examples/alarm-demo.sdx")));
  frame->resize(1400, 900);
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  app::AlarmStatus& status = frame->alarmStatus();
  EXPECT_EQ(status.text(), QStringLiteral("Тревоги: 0"));
  panes::CAlarmView& pane = frame->alarmPane();
  ASSERT_NE(alarmDock(), nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(pane.visibleRegion().isEmpty()) << "behind the watch pane until asked for";

  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  frame->activePage()->showInterface(true);
  // The slow sine leaves the limits a third of a second into the run.
  ASSERT_TRUE(pumpUntil([&] { return status.activeUnacknowledged() == 1; }));
  EXPECT_EQ(status.text(), QStringLiteral("Тревоги: 1, не квитировано: 1"));
  EXPECT_TRUE(status.isVisible()) << "a run hides the status bar; a new alarm brings it back";
  EXPECT_TRUE(status.isBlinking());

  // The banner on the operator page paints its line.
  QWidget* banner = bannerWidget();
  ASSERT_NE(banner, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return bannerText().contains(u"Давление: вне границ"); }, 2000))
      << bannerText().toStdString();
  const QImage face = banner->grab().toImage();
  const QColor firstLine = face.pixelColor(face.width() / 2, 4);
  EXPECT_GT(firstLine.red(), 150) << "the line of an unacknowledged alarm is red";
  EXPECT_LT(firstLine.green(), 60);

  QTest::mouseClick(&status, Qt::LeftButton);
  ASSERT_TRUE(
      pumpUntil([&] { return !pane.visibleRegion().isEmpty() && pane.model().rowCount() == 1; }));
  QTableView* table = pane.table();
  const QRect row = table->visualRect(pane.model().index(0, 1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_EQ(pane.selectedAlarms(), std::vector<int>{0});
  QPushButton* acknowledge = nullptr;
  for (QPushButton* b : pane.findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Квитировать")) acknowledge = b;
  ASSERT_NE(acknowledge, nullptr);
  ASSERT_TRUE(acknowledge->isEnabled());
  QTest::mouseClick(acknowledge, Qt::LeftButton);

  // Acknowledged while active, or (on a slow machine) after it cleared, which ends it.
  const alarms::State after = session.session().alarms().alarm(0).status.state;
  EXPECT_TRUE(after == alarms::State::ActiveAcknowledged || after == alarms::State::Normal)
      << alarms::stateName(after);
  EXPECT_FALSE(session.session().alarms().alarm(0).acknowledgedBy.isEmpty());
  ASSERT_TRUE(pumpUntil([&] { return status.activeUnacknowledged() == 0; }, 1000));
  EXPECT_FALSE(status.isBlinking());
  EXPECT_FALSE(status.text().contains(u"не квитировано"));
  const QString state =
      pane.model().rowCount() == 0
          ? QString()
          : pane.model()
                .data(pane.model().index(0, panes::AlarmListModel::State), Qt::DisplayRole)
                .toString();
  EXPECT_NE(state, alarms::stateText(alarms::State::ActiveUnacknowledged));
  bool journalled = false;
  for (const QString& line : journalTexts())
    journalled |= line.startsWith(u"Тревога Давление") && line.contains(u"пользователь");
  EXPECT_TRUE(journalled);

  // Back within its limits the acknowledged alarm ends: the pane and the banner empty.
  ASSERT_TRUE(pumpUntil([&] { return pane.model().rowCount() == 0; }, 4000));
  ASSERT_TRUE(pumpUntil([&] { return bannerText().isEmpty(); }, 2000))
      << bannerText().toStdString();
  EXPECT_EQ(status.text(), QStringLiteral("Тревоги: 0"));

  // What a banner showed belongs to the run, not to the project file.
  frame->runCommand();
  QTemporaryDir dir;
  const QString saved = dir.filePath(QStringLiteral("saved.sdx"));
  ASSERT_TRUE(project::SaveProject(*frame, saved));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray xml = file.readAll();
  EXPECT_TRUE(xml.contains("QOV.AlarmBanner.1"));
  EXPECT_FALSE(xml.contains("ShownLines"));
}

// A double-click on the banner's library leaf while the page shows its design interface: the
// banner has no design twin, so the page turns to its operator interface and it is placed there.
TEST_F(AlarmGuiTest, ABannerPlacedFromTheDesignViewLandsOnTheOperatorView) {
  frame->newPage();
  frame->resize(1400, 900);
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  views::CChildFrame* page = frame->activePage();
  ASSERT_NE(page, nullptr);
  page->showInterface(false);
  QTest::qWait(30);
  project::LibraryEntry banner;
  banner.name = QStringLiteral("Лента тревог");
  banner.progId = QStringLiteral("QOV.AlarmBanner.1");
  banner.clsid = *platform::Guid::parse(u"{5A1C0301-7D3E-4B8A-9C21-0F5E3A6B7E01}");
  banner.inOperate = true;
  const int before = common.recordCount();
  frame->placeAtPageCentre(banner);
  ASSERT_EQ(common.recordCount(), before + 1);
  EXPECT_TRUE(page->isOperatorShown());
  EXPECT_EQ(rec(before).hostView, static_cast<project::PageView*>(page->operate()));
  EXPECT_EQ(common.selection(), std::vector<int>{before});
}
