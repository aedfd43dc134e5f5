// The alarm pane: its rows' order and filter over the session's alarm table, gathered refreshes,
// rows that cost nothing until painted, and the operator's commands through the runtime.

#include "panes/alarmview.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>

#include "panes/alarmcommands.h"
#include "project/session.h"
#include "runtime/alarmevents.h"
#include "runtime/hostservices.h"

namespace {

using alarms::EventKind;
using alarms::State;
using panes::AlarmFilter;
using panes::AlarmListModel;
using panes::AlarmStates;

// Answers the runtime's host calls without a real host: both automation lookups give null, and
// journal() appends its text to lines in call order, so a test can count the entries and read them
// by position.
struct JournalHost : runtime::HostServices {
  automation::IDispatch* dataServer() override { return nullptr; }
  automation::IDispatch* unit(int) override { return nullptr; }
  void journal(int, std::uint32_t, const QString& text) override { lines << text; }
  QStringList lines;
};

// Fills one event for the table. Shelving also needs an end, set one minute on: a Shelve at 13 ms
// gets untilMs 60013. For the other kinds untilMs keeps its default.
alarms::AlarmEvent event(EventKind kind, std::int64_t timeMs, double value = 0) {
  alarms::AlarmEvent e;
  e.kind = kind;
  e.timeMs = timeMs;
  e.value = value;
  if (kind == EventKind::Shelve) e.untilMs = timeMs + 60000;
  return e;
}

// One alarm of a sequence: its caption, priority and the events it went through (at their times).
struct Step {
  EventKind kind;
  std::int64_t timeMs;
};
// message comes last and has a default, so a setup may stop after its steps. The default text
// holds neither "5 бар" nor the letter "т", which the filter cases search for.
struct AlarmSetup {
  const char* caption;
  int priority;
  std::vector<Step> steps;
  const char* message = "вне границ";
};

// The host is a member of the fixture, so TearDown takes its pointer out of the runtime before the
// object dies; otherwise the next journal call would reach a destroyed host.
class AlarmPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime::setHostServices(&host); }
  void TearDown() override { runtime::setHostServices(nullptr); }

  // Adds one alarm per setup and runs its steps in the order given. Events go through the runtime,
  // not straight into the table, so they can reach the journal as well.
  void make(const std::vector<AlarmSetup>& setups) {
    for (const AlarmSetup& s : setups) {
      // The current count serves as the key, so each setup gets an alarm of its own even when the
      // caption repeats. In a cleared table the indices start at 0 and follow the order of the
      // setups.
      const int a = session.alarms().alarmOf(session.alarms().count(), QString::fromUtf8(s.caption),
                                             QString::fromUtf8(s.message), s.priority);
      for (const Step& step : s.steps)
        runtime::applyAlarmEvent(session, a, event(step.kind, step.timeMs));
    }
  }
  // Reads the Source column through data(), as a view would, so the result is the row order the
  // operator sees.
  static QStringList captions(const AlarmListModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
      out << model.data(model.index(r, AlarmListModel::Source), Qt::DisplayRole).toString();
    return out;
  }

  JournalHost host;
  project::Session session;
};

// These helpers let a table row read as a short history: {outAt(10), inAt(11)} is an alarm raised
// at 10 ms and cleared at 11 ms, still unacknowledged.
constexpr Step outAt(std::int64_t t) {
  return {EventKind::OutOfLimit, t};
}
constexpr Step inAt(std::int64_t t) {
  return {EventKind::WithinLimit, t};
}
constexpr Step ackAt(std::int64_t t) {
  return {EventKind::Acknowledge, t};
}
constexpr Step shelveAt(std::int64_t t) {
  return {EventKind::Shelve, t};
}
constexpr Step suppressAt(std::int64_t t) {
  return {EventKind::Suppress, t};
}

}  // namespace

// Active alarms first (acknowledged or not), then cleared and unacknowledged, then shelved or
// suppressed, then normal; within each the highest priority, then the latest raised.
TEST_F(AlarmPaneTest, RowsShowActiveFirstThenByPriorityThenNewest) {
  // In the first case B and C, priority 1, pass A with 3, and C raised at 20 passes B raised at 5.
  // In the second both priority 4 alarms are active, and the acknowledged one leads because it was
  // raised at 2, not 1: acknowledging does not move it down.
  const struct {
    const char* name;
    std::vector<AlarmSetup> alarms;
    QStringList order;
  } cases[] = {
      {"priority before time",
       {{"A", 3, {outAt(10)}}, {"B", 1, {outAt(5)}}, {"C", 1, {outAt(20)}}},
       {"C", "B", "A"}},
      {"active before cleared and shelved, whatever the priority",
       {{"cleared", 1, {outAt(10), inAt(11)}},
        {"shelved", 1, {outAt(12), shelveAt(13)}},
        {"active", 4, {outAt(1)}},
        {"acknowledged", 4, {outAt(2), ackAt(3)}}},
       {"acknowledged", "active", "cleared", "shelved"}},
      {"normal ones only with every state shown, last",
       {{"normal", 1, {outAt(1), ackAt(2), inAt(3)}},
        {"suppressed", 2, {suppressAt(4)}},
        {"raised", 2, {outAt(5)}}},
       {"raised", "suppressed", "normal"}},
      {"same time: the later alarm first",
       {{"first", 2, {outAt(7)}}, {"second", 2, {outAt(7)}}},
       {"second", "first"}},
  };
  for (const auto& c : cases) {
    // The table outlives a case, so it is emptied first; rows of the previous case would otherwise
    // mix into the order.
    session.alarms().clear();
    make(c.alarms);
    AlarmListModel model(session.alarms());
    // The default filter hides normal alarms, and the third case expects one as its last row.
    AlarmFilter all;
    all.states = AlarmStates::All;
    model.setFilter(all);
    model.refresh();
    QStringList expected = c.order;
    EXPECT_EQ(captions(model), expected) << c.name;
  }
}

TEST_F(AlarmPaneTest, TheFilterNarrowsByTextStateAndPriority) {
  // Each alarm ends in a different state, in order: active unacknowledged, active acknowledged,
  // cleared unacknowledged, shelved and normal. Their order here is also the row order, so one
  // list serves every expectation.
  make({{"Давление", 1, {outAt(1)}, "выше 5 бар"},
        {"Температура", 2, {outAt(2), ackAt(3)}},
        {"Уровень", 3, {outAt(4), inAt(5)}},
        {"Расход", 4, {outAt(6), shelveAt(7)}},
        {"Ток", 2, {outAt(8), ackAt(9), inAt(10)}}});
  // A filter is given as text, states and highest priority; what is left out keeps its default.
  // The priority bound is inclusive, so 2 keeps the alarms of priority 2. In the last case "т"
  // matches both "Температура" and "Ток", and the state part drops "Ток", which is normal.
  const struct {
    const char* name;
    AlarmFilter filter;
    QStringList shown;
  } cases[] = {
      {"default: all but normal", {}, {"Давление", "Температура", "Уровень", "Расход"}},
      {"text in the caption, any case", {QStringLiteral("ДАВЛ")}, {"Давление"}},
      {"text in the message", {QStringLiteral("5 бар")}, {"Давление"}},
      {"active", {{}, AlarmStates::Active}, {"Давление", "Температура"}},
      {"unacknowledged", {{}, AlarmStates::Unacknowledged}, {"Давление", "Уровень"}},
      {"withdrawn", {{}, AlarmStates::Withdrawn}, {"Расход"}},
      {"all", {{}, AlarmStates::All}, {"Давление", "Температура", "Уровень", "Расход", "Ток"}},
      {"priorities 1 … 2", {{}, AlarmStates::All, 2}, {"Давление", "Температура", "Ток"}},
      {"text and state together", {QStringLiteral("т"), AlarmStates::Active, 4}, {"Температура"}},
  };
  // One model takes all the filters in turn, so each must fully replace the one before, and
  // refresh() must act on a new filter although the alarm log has not moved.
  AlarmListModel model(session.alarms());
  for (const auto& c : cases) {
    model.setFilter(c.filter);
    model.refresh();
    EXPECT_EQ(captions(model), c.shown) << c.name;
  }
}

// A burst of transitions is one refresh, kAlarmRefreshMs after the first; a refresh without a new
// transition does nothing; an emptied table is seen although it makes no transition.
TEST_F(AlarmPaneTest, RefreshesAreGatheredAndFollowTheLog) {
  panes::CAlarmView pane(session);
  AlarmListModel& model = pane.model();
  // Refreshes made while the pane was being built are left out by comparing with this count
  // instead of zero.
  const int before = model.refreshCount();
  make({{"A", 2, {outAt(1)}}});
  ASSERT_TRUE(model.isRefreshPending());
  // Each pass adds an alarm, so with A there are 201 rows in the end. None of these transitions
  // may bring a refresh of its own.
  for (int i = 0; i < 200; ++i) make({{"B", 2, {outAt(2 + i)}}});
  EXPECT_EQ(model.rowCount(), 0) << "not before the interval";
  // Still well inside the interval, with the event loop running: a timer set too short would fire
  // here.
  QTest::qWait(panes::kAlarmRefreshMs / 3);
  EXPECT_EQ(model.refreshCount(), before);
  // The upper limit is generous for slow machines; what matters is that 201 transitions add
  // exactly one refresh.
  QTRY_COMPARE_WITH_TIMEOUT(model.refreshCount(), before + 1, panes::kAlarmRefreshMs * 4);
  EXPECT_EQ(model.rowCount(), 201);
  EXPECT_FALSE(model.isRefreshPending());
  EXPECT_FALSE(model.refresh()) << "nothing new in the log";
  EXPECT_EQ(model.refreshCount(), before + 1);

  session.alarms().clear();
  EXPECT_TRUE(model.refresh());
  EXPECT_EQ(model.rowCount(), 0);
}

// Rows hold indices: a value that changed shows at the next paint, and a view of ten thousand
// alarms asks only for the rows it shows.
TEST_F(AlarmPaneTest, RowsAreReadFromTheTableWhenPainted) {
  // Priorities run through 1 to 4, so the first row is the latest alarm of priority 1: the highest
  // index divisible by four, 9996.
  for (int i = 0; i < 10000; ++i) make({{"Источник", 1 + i % 4, {outAt(i)}}});
  AlarmListModel model(session.alarms());
  // No refresh() was called: the model has its rows from the moment it is built on a filled table.
  ASSERT_EQ(model.rowCount(), 10000);

  // Passes everything through and notes which rows are asked for their text. A set counts a row
  // once however often it is painted; it is mutable because data() is const.
  struct Counting : QIdentityProxyModel {
    QVariant data(const QModelIndex& index, int role) const override {
      if (role == Qt::DisplayRole) rows.insert(index.row());
      return QIdentityProxyModel::data(index, role);
    }
    mutable QSet<int> rows;
  } counting;
  counting.setSourceModel(&model);
  QTableView view;
  view.setModel(&counting);
  view.resize(600, 300);
  view.show();
  // Rows are painted only once the window is exposed, so counting earlier could find none.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QTest::qWait(20);
  EXPECT_GT(counting.rows.size(), 0);
  // A loose bound that does not depend on the style's row height: 300 pixels hold far fewer than
  // 60 rows, while a model read in full would give 10000.
  EXPECT_LT(counting.rows.size(), 60);

  // The row is turned into an alarm index, because the table is addressed by index and row 0 is
  // not alarm 0 here.
  const int a = model.alarmAt(0);
  alarms::AlarmEvent back = event(EventKind::WithinLimit, 20000, 0.25);
  session.alarms().apply(a, back);  // straight into the table: no refresh was asked for
  // Row 0 still stands for the same alarm, since nothing has sorted the rows again, yet both its
  // value and its state are already the new ones.
  EXPECT_EQ(model.data(model.index(0, AlarmListModel::Value), Qt::DisplayRole).toString(),
            QStringLiteral("0.25"));
  EXPECT_EQ(model.data(model.index(0, AlarmListModel::State), Qt::DisplayRole).toString(),
            alarms::stateText(State::ClearedUnacknowledged));
}

// The selection stays on its alarms when a refresh moves them (a cleared alarm goes down) and when
// it adds rows.
TEST_F(AlarmPaneTest, TheSelectionFollowsItsAlarmsThroughARefresh) {
  // A, B and C are alarms 0, 1 and 2, but B was raised after A and stands above it. Row and index
  // thus differ, and a mix-up of the two would show.
  make({{"A", 2, {outAt(1)}}, {"B", 2, {outAt(2)}}, {"C", 3, {outAt(3)}}});
  panes::CAlarmView pane(session);
  pane.model().refresh();
  ASSERT_EQ(captions(pane.model()), (QStringList{"B", "A", "C"}));
  pane.table()->selectRow(1);
  ASSERT_EQ(pane.selectedAlarms(), std::vector<int>{0});
  // Reads the rows from the table's own selection model, so the highlighted rows are checked apart
  // from the alarms the pane reports.
  const auto selectedRows = [&pane] {
    std::vector<int> rows;
    for (const QModelIndex& i : pane.table()->selectionModel()->selectedRows())
      rows.push_back(i.row());
    return rows;
  };

  // With B at the bottom, A moves from row 1 to row 0. A selection kept by row number would now be
  // on C.
  session.alarms().apply(1, event(EventKind::WithinLimit, 4));  // B cleared: same number of rows
  ASSERT_TRUE(pane.model().refresh());
  ASSERT_EQ(captions(pane.model()), (QStringList{"A", "C", "B"}));
  EXPECT_EQ(pane.selectedAlarms(), std::vector<int>{0});
  EXPECT_EQ(selectedRows(), std::vector<int>{0});

  // D has priority 1 and enters at the top, which pushes A back to row 1.
  make({{"D", 1, {outAt(5)}}});  // a row more
  ASSERT_TRUE(pane.model().refresh());
  ASSERT_EQ(captions(pane.model()), (QStringList{"D", "A", "C", "B"}));
  EXPECT_EQ(pane.selectedAlarms(), std::vector<int>{0});
  EXPECT_EQ(selectedRows(), std::vector<int>{1});
}

// Acknowledge, shelve and unshelve go through applyAlarmEvent: each is journalled with the user,
// and the pane shows the new state after its own refresh.
TEST_F(AlarmPaneTest, CommandsGoThroughTheRuntimeWithTheUser) {
  make({{"Давление", 1, {outAt(1000)}}, {"Уровень", 2, {outAt(2000)}}});
  panes::CAlarmView pane(session);
  // A fixed clock and user make the shelving end and the journal text predictable, and the
  // question for minutes is answered without a dialog.
  pane.now = [] { return std::int64_t{10000}; };
  pane.user = [] { return QStringLiteral("оператор"); };
  int asked = 0;
  pane.askMinutes = [&asked] {
    ++asked;
    return 5;
  };
  pane.model().refresh();
  // Drops whatever the setup journalled, so the lines counted below come from the commands alone.
  host.lines.clear();

  pane.table()->selectRow(0);  // Давление
  pane.acknowledgeSelected();
  EXPECT_EQ(session.alarms().alarm(0).status.state, State::ActiveAcknowledged);
  EXPECT_EQ(session.alarms().alarm(0).acknowledgedBy, QStringLiteral("оператор"));
  // The row is looked up again with rowOf(), because a command may move its alarm.
  EXPECT_EQ(
      pane.model().data(pane.model().index(pane.model().rowOf(0), AlarmListModel::AcknowledgedBy),
                        Qt::DisplayRole),
      QStringLiteral("оператор"));

  pane.table()->selectRow(pane.model().rowOf(1));
  pane.shelveSelected();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(session.alarms().alarm(1).status.state, State::Shelved);
  // The five minutes count from the pane's clock: 10000 + 5 × 60000 = 310000 ms.
  EXPECT_EQ(session.alarms().alarm(1).status.shelvedUntilMs, 10000 + 5 * 60000);
  // Shelving changes the alarm's place in the order, so the selection is made anew from its
  // current row.
  pane.table()->selectRow(pane.model().rowOf(1));
  pane.unshelveSelected();
  // The limit is still exceeded and nobody had acknowledged the alarm, so it returns to the state
  // it had before shelving.
  EXPECT_EQ(session.alarms().alarm(1).status.state, State::ActiveUnacknowledged);

  pane.acknowledgeAllShown();
  EXPECT_EQ(session.alarms().alarm(1).status.state, State::ActiveAcknowledged);
  // One line each for acknowledging alarm 0, shelving and unshelving alarm 1, and acknowledging
  // alarm 1. Alarm 0 was already acknowledged, so acknowledging all adds no second line for it.
  ASSERT_EQ(host.lines.size(), 4) << host.lines.join(u'\n').toStdString();
  EXPECT_TRUE(host.lines[0].contains(u"Давление") && host.lines[0].contains(u"квитирована") &&
              host.lines[0].endsWith(u"пользователь оператор"))
      << host.lines[0].toStdString();
  EXPECT_TRUE(host.lines[1].contains(u"отложена")) << host.lines[1].toStdString();
  EXPECT_TRUE(host.lines[3].contains(u"Уровень")) << host.lines[3].toStdString();

  // A cancelled question shelves nothing.
  pane.askMinutes = [] { return 0; };
  pane.table()->selectRow(0);
  pane.shelveSelected();
  EXPECT_EQ(host.lines.size(), 4);
}

// The filter's boxes reach the model.
TEST_F(AlarmPaneTest, TheFilterBoxesReachTheModel) {
  make({{"Давление", 1, {outAt(1)}}, {"Уровень", 3, {outAt(2)}}});
  panes::CAlarmView pane(session);
  pane.filterText()->setText(QStringLiteral("уров"));
  EXPECT_EQ(pane.model().filter().text, QStringLiteral("уров"));
  // The filter is set at once, but the rows follow with the gathered refresh, so the row count has
  // to be waited for.
  QTRY_COMPARE_WITH_TIMEOUT(pane.model().rowCount(), 1, panes::kAlarmRefreshMs * 4);
  pane.filterText()->clear();
  // The text is cleared first, so the priority choice alone decides: its second entry lets
  // priority 1 through and not 3.
  pane.priorityChoice()->setCurrentIndex(1);
  pane.model().refresh();
  EXPECT_EQ(captions(pane.model()), QStringList{"Давление"});
  // The priority choice stays in force. The one alarm it passes is active and unacknowledged,
  // which this state choice leaves out, so no row remains.
  pane.stateChoice()->setCurrentIndex(3);
  pane.model().refresh();
  EXPECT_EQ(pane.model().rowCount(), 0);
}

// Who acknowledged is shown for the alarm's current occurrence only: raised again, it waits for a
// new acknowledgement.
TEST_F(AlarmPaneTest, AnAcknowledgementEndsWithItsOccurrence) {
  make({{"Давление", 1, {outAt(1000)}}});
  panes::acknowledgeAlarms(session, {0}, QStringLiteral("иванов"), 2000);
  AlarmListModel model(session.alarms());
  const auto shownUser = [&model] {
    return model.data(model.index(0, AlarmListModel::AcknowledgedBy), Qt::DisplayRole).toString();
  };
  EXPECT_EQ(shownUser(), QStringLiteral("иванов"));
  // Back within the limit after an acknowledgement ends the occurrence; the next OutOfLimit starts
  // a new one, for which nobody has answered yet.
  runtime::applyAlarmEvent(session, 0, event(EventKind::WithinLimit, 3000));
  runtime::applyAlarmEvent(session, 0, event(EventKind::OutOfLimit, 4000));
  model.refresh();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(shownUser(), QString());
  panes::acknowledgeAlarms(session, {0}, QStringLiteral("петров"), 5000);
  // No refresh is needed here: the row stays where it is and its text is read from the table on
  // demand.
  EXPECT_EQ(shownUser(), QStringLiteral("петров"));
}
