#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <map>

#include "app/frametimers.h"
#include "component_base/qovbasicole.h"
#include "platform/messages.h"
#include "platform/widgets/windowops.h"
#include "project/pagerecord.h"
#include "project/projectfixture.h"
#include "runtime/alarmevents.h"
#include "runtime/linkprotocol.h"
#include "runtime/linkrules.h"
#include "runtime/opcrequests.h"
#include "runtime/unitlists.h"
#include "runtime/valuerecording.h"
#include "views/basic.h"
#include "views/childframe.h"

using namespace project;
using namespace automation;
using testsupport::ProjectTest;

namespace {

class RunTest : public ProjectTest {
 protected:
  void TearDown() override {
    if (projectState().running) frame->runCommand();
    runtime::unitLists() = {};
    runtime::channelConsumers().clear();
    runtime::recordedOpcRequests().clear();
    ProjectTest::TearDown();
  }
  component_base::CQovBasicOle* component(int record) {
    return dynamic_cast<component_base::CQovBasicOle*>(
        platform::targetFromHandle(rec(record).controlWindow()));
  }
  QString shown(int record) { return getTextProperty(rec(record).dispatch(), 2); }
  // Fires an event into the view that hosts record r, as the component would.
  void fire(int r, DISPID dispid, std::vector<Variant> args) {
    auto* view = dynamic_cast<views::CBasic*>(rec(r).hostView);
    ASSERT_NE(view, nullptr);
    view->onControlEvent(34000 + r, dispid, args);
  }
  // Shows every page's operator interface: a face is made when a person can first see it.
  void showOperatorInterfaces() {
    for (const project::PageRecord& page : pageTable())
      if (auto* frame = dynamic_cast<views::CChildFrame*>(page.frame)) {
        frame->showInterface(true);
        frame->show();
      }
  }
  void pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
};

}  // namespace

TEST_F(RunTest, ValuesFlowThroughTheDemoProjectWhileItRuns) {
  ASSERT_TRUE(open(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  // Records: operator twins 0 … 5, design twins 6 … 11 (selector, indicator, button, indicator,
  // text, indicator), the group box, three links.
  frame->runCommand();
  ASSERT_TRUE(frame->isRunning());
  EXPECT_EQ(shown(7), QStringLiteral("12.50"));  // asked for at start (PostRunFromScada)
  EXPECT_EQ(shown(11), QStringLiteral("Партия 7"));
  EXPECT_FLOAT_EQ(rec(7).contacts[0].valueFloat, 12.5f);  // watched: mirrored into the host
  EXPECT_TRUE(platform::isWindowEnabled(rec(0).controlWindow()));

  // The operator faces drive the values while the project runs.
  showOperatorInterfaces();
  QWidget* selectorFace = platform::widgetFromHandle(rec(0).controlWindow());
  selectorFace->findChild<QDoubleSpinBox*>()->setValue(33);
  EXPECT_EQ(shown(1), QStringLiteral("33.00"));  // the indicator's operator twin shows it too
  platform::widgetFromHandle(rec(2).controlWindow())->findChild<QPushButton*>()->click();
  EXPECT_EQ(shown(9), QStringLiteral("1"));

  frame->runCommand();
  EXPECT_FALSE(frame->isRunning());
  EXPECT_FALSE(platform::isWindowEnabled(rec(0).controlWindow()));
}

// The value listeners (history, broker) hear an edit on an operator face once, with the design
// twin, though both twins of the edited component report it (the operator twin sends it and hands
// it to the design twin, which sends it too).
TEST_F(RunTest, AnEditOnAnOperatorFaceIsHeardOnceByTheValueListeners) {
  // The demo with its selector and button watched as well.
  QFile demo(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(demo.readAll());
  text.replace(
      QRegularExpression(QStringLiteral(
          R"((ProgID="QOV\.(Selector|Button)\.1"[^>]*IsOperatorView="False"[^>]*)IsDebug="False")")),
      QStringLiteral(R"(\1IsDebug="True")"));
  QTemporaryDir dir;
  QFile watched(dir.filePath(QStringLiteral("watched.sdx")));
  ASSERT_TRUE(watched.open(QIODevice::WriteOnly));
  watched.write(text.toUtf8());
  watched.close();
  ASSERT_TRUE(open(watched.fileName()));
  ASSERT_TRUE(rec(6).isDebug && rec(8).isDebug);  // the selector's and the button's design twins

  std::map<QString, int> heard;  // by caption and contact
  bool fromDesignTwins = true;
  const int listener =
      runtime::addValueListener([&](const ComponentRecord& r, int contact, DISPID, const Variant&) {
        ++heard[r.caption + u'/' + QString::number(contact)];
        fromDesignTwins = fromDesignTwins && !r.isOperatorView;
      });
  frame->runCommand();
  showOperatorInterfaces();
  heard.clear();
  platform::widgetFromHandle(rec(0).controlWindow())->findChild<QDoubleSpinBox*>()->setValue(33);
  platform::widgetFromHandle(rec(2).controlWindow())->findChild<QPushButton*>()->click();
  platform::widgetFromHandle(rec(2).controlWindow())->findChild<QPushButton*>()->click();
  runtime::removeValueListener(listener);
  EXPECT_EQ(heard[QStringLiteral("Задатчик_1/1")], 1);
  EXPECT_EQ(heard[QStringLiteral("Кнопка_1/1")], 2) << "each pulse once";
  EXPECT_TRUE(fromDesignTwins);
  EXPECT_EQ(rec(0).contacts[0].valueFloat, 33.f);  // the watch's slots as before
  EXPECT_EQ(rec(6).contacts[0].valueFloat, 33.f);
}

TEST_F(RunTest, ComponentsAndTheirFacesAreDisabledFromCreationUntilTheRun) {
  ASSERT_TRUE(open(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  // Operator twins 0 … 5 carry faces; while the page is edited neither takes input.
  auto faceOf = [&](int r) {
    return platform::widgetFromHandle(rec(r).controlWindow())->findChild<QWidget*>();
  };
  showOperatorInterfaces();
  for (int r = 0; r < 6; ++r) {
    ASSERT_NE(faceOf(r), nullptr) << r;
    EXPECT_FALSE(platform::isWindowEnabled(rec(r).controlWindow())) << r;
    EXPECT_FALSE(faceOf(r)->isEnabled()) << r;
  }
  frame->runCommand();
  for (int r = 0; r < 6; ++r) EXPECT_TRUE(faceOf(r)->isEnabled()) << r;
  frame->runCommand();
  for (int r = 0; r < 6; ++r) EXPECT_FALSE(faceOf(r)->isEnabled()) << r;
}

TEST_F(RunTest, ComponentsStartByQueueWithScriptsLastAndStartPassesRunThreeTwoOne) {
  ASSERT_TRUE(open(fixture("run.sdx")));
  putProperty(rec(6).dispatch(), 232, Variant::i4(5));
  putProperty(rec(7).dispatch(), 232, Variant::i4(1));
  putProperty(rec(9).dispatch(), 232, Variant::i4(3));
  putProperty(probeDispatch(), 10, Variant::boolean(true));
  frame->runCommand();
  QStringList started;
  for (const QString& line : callLog().split(u'\n'))
    if (line.startsWith(QStringLiteral("RunState 1 "))) started << line.mid(11);
  EXPECT_EQ(started, (QStringList{"one", "three", "five", "script"}));
  // QueOnRun: five and script 3 (the default), three 2, one 0 (never called).
  QStringList passes;
  for (const QString& line : callLog().split(u'\n'))
    if (line.startsWith(QStringLiteral("PostRunFromScada"))) passes << line;
  EXPECT_EQ(passes, (QStringList{"PostRunFromScada 3 five", "PostRunFromScada 3 script",
                                 "PostRunFromScada 2 three"}));
  putProperty(probeDispatch(), 10, Variant::boolean(true));
  frame->runCommand();
  EXPECT_TRUE(callLog().contains(QStringLiteral("RunState 0 five")));
  EXPECT_EQ(callLog().count(QStringLiteral("PostRunFromScada")), 3);  // the passes again at stop
}

TEST_F(RunTest, LinksAreAnnouncedOnEveryWindowPairAndDeletionTellsThemAll) {
  ASSERT_TRUE(open(fixture("run.sdx")));
  // F and S have both twins: two connectionInfo calls per window pair, four pairs.
  for (int r : {0, 1, 2, 3}) EXPECT_EQ(component(r)->partnerLinks().size(), 2u) << r;
  // Design-only ends: one call each, naming the other end.
  ASSERT_EQ(component(4)->partnerLinks().size(), 1u);
  EXPECT_EQ(component(4)->partnerLinks()[0].partnerWindow, rec(5).controlWindow());
  EXPECT_EQ(component(4)->partnerLinks()[0].partnerContact, 1);
  EXPECT_EQ(component(5)->partnerLinks()[0].ownContact, 1);

  common.selection() = {10};
  runtime::DeleteSelection(common);
  QCoreApplication::processEvents();
  // Eight notices: the first end's windows with contact 2, the second end's with contact 1.
  for (int r : {0, 1, 2, 3}) EXPECT_TRUE(component(r)->partnerLinks().empty()) << r;
  EXPECT_EQ(component(4)->partnerLinks().size(), 1u);  // another link, untouched
}

TEST_F(RunTest, ChannelRefreshCallsInOrderAndABurstOfServerEventsRefreshesOnce) {
  QFile ini(platform::configFolder() + QStringLiteral("channels.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(
      "[Channel1]\nid=65537\nname=U1\ndeviceA=1\n[Channel2]\nid=65538\nname=U2\ndeviceA=1\n"
      "[Channel3]\nid=65539\nname=U3\ndeviceA=1\n");
  ini.close();
  frame.reset();  // the data server reads its channel file when it is created
  frame = std::make_unique<testsupport::TestHost<app::Host>>();
  ASSERT_TRUE(frame->create());
  ASSERT_TRUE(open(fixture("run.sdx")));
  putProperty(probeDispatch(), 10, Variant::boolean(true));
  runtime::RefreshChannels(common, rec(6).controlWindow());
  // The device list follows the first channel of each device, inside the channel walk.
  EXPECT_EQ(
      callLog().toStdString(),
      "removeAllChannels\nfillChannels\nfillDevices\nfillChannels\nfillChannels\napplyChannels");
  putProperty(probeDispatch(), 10, Variant::boolean(true));
  runtime::registerChannelConsumer(1, rec(6).controlWindow());
  for (int i = 0; i < 5; ++i) frame->onControlEvent(33999, 1, {});
  pump(250);
  EXPECT_EQ(callLog().count(QStringLiteral("removeAllChannels")), 1);
  QFile::remove(platform::configFolder() + QStringLiteral("channels.ini"));
}

TEST_F(RunTest, EventsAreAnsweredAsTheHostMust) {
  ASSERT_TRUE(open(fixture("run.sdx")));
  // 130: a 2/1/2 request gives two OPC requests.
  fire(2, 130,
       {Variant::r8(1.5), Variant::ui1(1), Variant::text(QStringLiteral("Srv.A;Srv.B")),
        Variant::text(QStringLiteral("Item")), Variant::text(QStringLiteral("h1;h2"))});
  const auto& opc = runtime::recordedOpcRequests();
  ASSERT_EQ(opc.size(), 2u);
  EXPECT_EQ(opc[0].serverProgId, QStringLiteral("Srv.A"));
  EXPECT_EQ(opc[1].itemId, QStringLiteral("Item"));
  EXPECT_EQ(opc[1].hostName, QStringLiteral("h2"));
  // 161 from an operator twin reaches both twins' slots.
  fire(0, 161, {Variant::i4(0), Variant::i4(2), Variant::r4(4.5f)});
  EXPECT_FLOAT_EQ(rec(0).contacts[1].valueFloat, 4.5f);
  EXPECT_FLOAT_EQ(rec(2).contacts[1].valueFloat, 4.5f);
  fire(4, 162, {Variant::i4(0), Variant::i4(1), Variant::i4(9)});
  EXPECT_EQ(rec(4).contacts[0].valueInt, 9);
  EXPECT_EQ(rec(5).contacts[0].valueInt, 0);
  // 126 on a window that is no component does nothing.
  fire(2, 126, {Variant::i4(0x7FFFFFF0), Variant::i4(2), Variant::i4(5)});
  // 126 on a component sets its property.
  fire(2, 126,
       {Variant::i4(static_cast<int>(rec(4).controlWindow())), Variant::i4(2), Variant::i4(5)});
  EXPECT_EQ(getIntProperty(rec(4).dispatch(), 2), 5);
  // 111: the first-end type of the pending link, or 0.
  Variant type = Variant::i4(-1);
  fire(2, 111, {Variant::byRef(type)});
  EXPECT_EQ(type.toInt(), 0);
  runtime::LinkEnd end;
  end.window = end.component = rec(2).controlWindow();
  end.record = 2, end.type = 11, end.side = 2, end.contact = 2;
  runtime::BeginLink(session.session(), end, rec(2).hostView);
  fire(2, 111, {Variant::byRef(type)});
  EXPECT_EQ(type.toInt(), 11);
  runtime::CancelLink(session.session());
  // 109 answers a partner's dispatch interface and caption.
  Variant disp, caption;
  fire(2, 109,
       {Variant::i4(static_cast<int>(rec(3).controlWindow())), Variant::byRef(disp),
        Variant::byRef(caption)});
  EXPECT_EQ(disp.toDispatch(), rec(3).dispatch());
  EXPECT_EQ(caption.toText(), QStringLiteral("S"));
}

TEST_F(RunTest, UnitParametersAreKeptWhileStoppedAndForwardedWhileRunning) {
  ASSERT_TRUE(open(fixture("run.sdx")));
  IDispatch* vibrometer = frame->unit(runtime::kVibrometerUnit);
  ASSERT_NE(vibrometer, nullptr);
  const QString before = getTextProperty(vibrometer, 900);
  fire(2, 168, {Variant::i4(7), Variant::i4(8)});
  fire(2, 169, {Variant::i4(0), Variant::i4(0), Variant::i4(5)});
  ASSERT_EQ(runtime::unitLists().list1.size(), 1u);
  EXPECT_EQ(runtime::unitLists().list1[0].i[3], 5);
  EXPECT_EQ(runtime::unitLists().list1[0].i[5], 7);
  EXPECT_EQ(getTextProperty(vibrometer, 900), before);  // stopped: nothing forwarded
  frame->runCommand();
  const QString connected = getTextProperty(vibrometer, 900);
  EXPECT_TRUE(connected.contains(QStringLiteral("7(Vibrometer)")));
  fire(2, 169, {Variant::i4(0), Variant::i4(0), Variant::i4(6)});
  EXPECT_TRUE(getTextProperty(vibrometer, 900).endsWith(QStringLiteral("8(-2,0)\n8(1,6)")));
  fire(2, 169, {Variant::i4(0), Variant::i4(3), Variant::i4(6)});  // an index beyond the list
  EXPECT_TRUE(getTextProperty(vibrometer, 900).endsWith(QStringLiteral("8(1,6)")));
  frame->runCommand();
  EXPECT_TRUE(getTextProperty(vibrometer, 900).endsWith(QStringLiteral("1()")));  // disconnected
}

// Limits set on the first indicator's input: the selector's value at the start and the values the
// operator gives are checked. A second run takes up an alarm the first left active: the first
// value back inside clears it.
TEST_F(RunTest, InputLimitsCheckTheValuesOfEveryRun) {
  ASSERT_TRUE(open(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  ContactSetting limits;
  limits.contact = 1;
  limits.alarm.enabled = true;
  limits.alarm.high = 20;
  for (int r : {1, 7}) rec(r).contactSettings.set(limits);
  const alarms::AlarmTable& table = session.session().alarms();
  auto state = [&] {
    const int a = table.find(7, 1, alarms::Level::High);
    return a < 0 ? std::string("none") : alarms::stateName(table.alarm(a).status.state);
  };
  auto select = [&](double v) {
    platform::widgetFromHandle(rec(0).controlWindow())->findChild<QDoubleSpinBox*>()->setValue(v);
  };

  frame->runCommand();
  EXPECT_EQ(state(), "normal");  // 12.5 at the start
  showOperatorInterfaces();
  select(33);
  EXPECT_EQ(state(), "active-unacknowledged");
  frame->runCommand();
  EXPECT_EQ(state(), "active-unacknowledged");

  // Set back while stopped: the next run's first value is inside.
  ASSERT_FALSE(failed(putProperty(rec(6).dispatch(), 1, Variant::r4(10.f))));
  frame->runCommand();
  EXPECT_EQ(state(), "cleared-unacknowledged");
  select(25);
  EXPECT_EQ(state(), "active-unacknowledged");
  EXPECT_EQ(table.alarm(table.find(7, 1, alarms::Level::High)).value, 25);
}

namespace {
void pumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}
}  // namespace

// A shelved alarm comes back when its time is up while the project runs, though no value arrives
// (the demo has no alarm source); once the run is over its clock stops.
TEST_F(RunTest, ShelvedAlarmsReturnOnTimeWhileTheProjectRuns) {
  ASSERT_TRUE(open(QStringLiteral(STENDOR_SOURCE_DIR "/examples/demo.sdx")));
  alarms::AlarmTable& table = session.session().alarms();
  const int a = table.alarmOf(0, QStringLiteral("Давление"), QStringLiteral("выше"), 1);
  const auto shelveFor = [&](std::int64_t ms) {
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    alarms::AlarmEvent e;
    e.kind = alarms::EventKind::Shelve;
    e.timeMs = now;
    e.untilMs = now + ms;
    ASSERT_TRUE(runtime::applyAlarmEvent(session.session(), a, e));
  };
  alarms::AlarmEvent out;
  out.kind = alarms::EventKind::OutOfLimit;
  out.timeMs = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(runtime::applyAlarmEvent(session.session(), a, out));

  frame->runCommand();
  shelveFor(300);
  QElapsedTimer t;
  t.start();
  while (table.alarm(a).status.state == alarms::State::Shelved && t.elapsed() < 3000) pumpFor(20);
  EXPECT_EQ(table.alarm(a).status.state, alarms::State::ActiveUnacknowledged);
  EXPECT_GE(t.elapsed(), 250);
  EXPECT_LT(t.elapsed(), 300 + 2 * app::timer::kAlarmShelvingMs);
  const QString line = journalTexts().back();
  EXPECT_TRUE(line.startsWith(u"Тревога Давление") && line.contains(u"активна, не квитирована"))
      << line.toStdString();

  frame->runCommand();
  shelveFor(100);
  pumpFor(100 + 3 * app::timer::kAlarmShelvingMs);
  EXPECT_EQ(table.alarm(a).status.state, alarms::State::Shelved) << "no run, no clock";
}
