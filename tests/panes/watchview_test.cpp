#include "panes/watchview.h"

#include <QTest>
#include <QTreeWidget>
#include <cstring>

#include "automation/lentarrays.h"
#include "automation/standarddispids.h"
#include "component_base/qovbasicole.h"
#include "panes/propertieswnd.h"
#include "panes/propertygrid/propertygrid.h"
#include "panes/watcharrays.h"
#include "placedfixture.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/contacttypes.h"
#include "runtime/componentevents.h"
#include "runtime/linkrules.h"
#include "runtime/reportingwanted.h"
#include "runtime/sharedbuffers.h"
#include "runtime/watchhook.h"

using namespace automation;
using panes::CWatchView;

namespace {

class WatchTest : public panestest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    panes::registerWatchEvents();
    runtime::setWatchRefresh([this](int r) { watch.scheduleRefresh(r); });
    runtime::setWatchRemove([this](int r) { watch.remove(r); });
  }
  void TearDown() override {
    runtime::setWatchRefresh({});
    runtime::setWatchRemove({});
    panes::clearWatchArrays();
    runtime::releaseSharedBuffers();
    PageTest::TearDown();
  }
  // The texts of a node's rows in one column.
  static QStringList column(QTreeWidgetItem* node, int c) {
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(c);
    return out;
  }
  // The "Value" text of the row named `name` below `rows`; "(none)" without such a row.
  static QString valueOf(QTreeWidgetItem* rows, const char* name) {
    for (int i = 0; i < rows->childCount(); ++i)
      if (rows->child(i)->text(0) == QString::fromLatin1(name)) return rows->child(i)->text(1);
    return QStringLiteral("(none)");
  }
  QTreeWidgetItem* contacts(int record) { return watch.entryOf(record)->child(0); }
  QTreeWidgetItem* properties(int record) { return watch.entryOf(record)->child(1); }
  // Waits for the gathered refreshes to be done.
  void settle() { QTest::qWait(panes::kRefreshIntervalMs * 3); }
  // A component delivering an array to the watched component, as a partner of the bus does.
  void deliverArray(int record, int contact, int buffer, std::vector<float> values) {
    if (!values.empty())
      std::memcpy(runtime::sharedBuffer(buffer), values.data(), values.size() * sizeof(float));
    invokeMethod(
        common.record(record).dispatch(), dispid::RefreshData2,
        {Variant::i4(0), Variant::i4(contact), Variant::text(QString()), Variant::i4(buffer),
         Variant::i4(static_cast<std::int32_t>(values.size())), Variant::i4(101)});
  }
  CWatchView watch{session};
};

}  // namespace

TEST_F(WatchTest, AnEntryServesBothTwinsAndShowsContactsAndOwnProperties) {
  const auto [op, design] = selector();
  watch.add(design, op);
  watch.add(op, design);  // the operator twin of a watched component: nothing new
  watch.add(op, -1);
  ASSERT_EQ(watch.tree()->topLevelItemCount(), 1);
  EXPECT_EQ(watch.entryOf(op), watch.entryOf(design));
  EXPECT_EQ(column(watch.entryOf(op), 0),
            (QStringList{QStringLiteral("контакты"), QStringLiteral("свойства")}));
  EXPECT_EQ(column(contacts(op), 0), QStringList{QStringLiteral("Значение")});
  EXPECT_EQ(column(properties(op), 0),
            (QStringList{QStringLiteral("Value"), QStringLiteral("Minimum"),
                         QStringLiteral("Maximum"), QStringLiteral("Step")}));
  EXPECT_EQ(column(properties(op), 1), (QStringList{QStringLiteral("0"), QStringLiteral("0"),
                                                    QStringLiteral("100"), QStringLiteral("1")}));
  EXPECT_EQ(column(properties(op), 2), QStringList(4, QStringLiteral("float")));

  // A value the operator twin reports reaches the entry through both records.
  platform::sendMessage(common.record(op).controlWindow(), platform::kMsgWatch, 1, 1);
  putProperty(common.record(op).dispatch(), 1, Variant::r4(2.5f));
  session.state().running = true;
  platform::sendMessage(common.record(op).controlWindow(), platform::kMsgRunState, 1, 0);
  putProperty(common.record(op).dispatch(), 1, Variant::r4(7.25f));
  settle();
  EXPECT_EQ(column(contacts(op), 1), QStringList{QStringLiteral("7.250000")});
  EXPECT_EQ(properties(op)->child(0)->text(1), QStringLiteral("7.25"));
}

TEST_F(WatchTest, ContactRowsEndAtTheFirstAbsentSlotAndSkipManageContacts) {
  const auto [op, design] = probe();
  struct Case {
    bool thirdPresent;
    QStringList rows;
  } cases[] = {
      {true, {QStringLiteral("X"), QStringLiteral("Arr"), QStringLiteral("N")}},
      {false, {QStringLiteral("X"), QStringLiteral("Arr")}},
  };
  for (const Case& c : cases) {
    common.record(design).contacts.at(2).present = c.thirdPresent;
    watch.add(design, op);
    EXPECT_EQ(column(contacts(design), 0), c.rows);
    EXPECT_EQ(contacts(design)->child(1)->text(2), QStringLiteral("OUT_PARRAY"));
    watch.remove(op);
    EXPECT_EQ(watch.entryOf(design), nullptr);
  }
}

TEST_F(WatchTest, AnArrayIsShownAsTheCopyTakenWhenItArrived) {
  const auto [op, design] = probe();
  watch.add(design, op);
  platform::sendMessage(common.record(design).controlWindow(), platform::kMsgWatch, 1, 1);
  const int buffer = runtime::allocateSharedBuffer(64);
  const std::vector<std::vector<float>> deliveries = {
      {1, 2, 3, 4, 5}, {0.5f, 1.5f, 2.5f}, {9, 8, 7, 6, 5}};
  for (const std::vector<float>& values : deliveries) {
    deliverArray(design, 2, buffer, values);
    // The sender reuses its memory at once: the watch keeps what was delivered.
    std::memset(runtime::sharedBuffer(buffer), 0, 64);
    settle();
    QTreeWidgetItem* array = contacts(design)->child(1);
    EXPECT_EQ(array->text(1), QStringLiteral("size = %1").arg(values.size()));
    QStringList numbers, texts;
    for (size_t k = 0; k < values.size(); ++k)
      numbers << QString::number(k), texts << QString::asprintf("%g", double(values[k]));
    EXPECT_EQ(column(array, 0), numbers);
    EXPECT_EQ(column(array, 1), texts);
  }
  // An array the sender lends for the delivery, as the components' bus does.
  const std::vector<float> lent{4, 3};
  {
    const automation::LentArray loan{std::span<const float>(lent)};
    invokeMethod(common.record(design).dispatch(), dispid::RefreshData2,
                 {Variant::i4(0), Variant::i4(2), Variant::text(QString()),
                  Variant::i4(loan.reference()), Variant::i4(2), Variant::i4(101)});
  }
  settle();
  EXPECT_EQ(column(contacts(design)->child(1), 1),
            (QStringList{QStringLiteral("4"), QStringLiteral("3")}));
  // A reference that names no buffer shows an empty array, not foreign memory.
  deliverArray(design, 2, buffer, {});
  invokeMethod(common.record(design).dispatch(), dispid::RefreshData2,
               {Variant::i4(0), Variant::i4(2), Variant::text(QString()), Variant::i4(77),
                Variant::i4(1000), Variant::i4(101)});
  settle();
  EXPECT_EQ(contacts(design)->child(1)->text(1), QStringLiteral("size = 0"));
}

// A universal input takes any kind of value: its row shows the kind that came last, an array as
// its size and elements, and a single value again after an array.
TEST_F(WatchTest, AUniversalContactShowsTheKindOfValueItLastReceived) {
  const auto [op, design] = probe();
  common.record(design).contacts.at(0).type = project::IN_ALL;
  watch.add(design, op);
  QTreeWidgetItem* row = contacts(design)->child(0);
  EXPECT_EQ(row->text(1), QStringLiteral("---"));  // nothing received yet
  const auto report = [&, record = design](int dispid, Variant value) {
    Variant args[3] = {Variant::i4(0), Variant::i4(1), value};
    runtime::dispatchComponentEvent(*frame->design(), record, dispid, args);
    settle();
  };
  report(161, Variant::r4(2.5f));
  EXPECT_EQ(row->text(1), QStringLiteral("2.500000"));
  report(162, Variant::i4(-7));
  EXPECT_EQ(row->text(1), QStringLiteral("-7"));
  report(163, Variant::text(QStringLiteral("abc")));
  EXPECT_EQ(row->text(1), QStringLiteral("abc"));
  platform::sendMessage(common.record(design).controlWindow(), platform::kMsgWatch, 1, 1);
  deliverArray(design, 1, runtime::allocateSharedBuffer(64), {1, 2, 3});
  settle();
  EXPECT_EQ(row->text(1), QStringLiteral("size = 3"));
  EXPECT_EQ(column(row, 1),
            (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
  report(161, Variant::r4(0.25f));
  EXPECT_EQ(row->text(1), QStringLiteral("0.250000"));
  EXPECT_EQ(row->childCount(), 0);
}

TEST_F(WatchTest, PropertyValueTextsByType) {
  const auto [op, design] = probe();
  putProperty(common.record(op).dispatch(), probe::kTotal, Variant::i8(std::int64_t{1} << 40));
  watch.add(op, design);
  QTreeWidgetItem* rows = properties(op);
  EXPECT_EQ(valueOf(rows, "Total"), QStringLiteral("1099511627776"));
  EXPECT_EQ(valueOf(rows, "Level"), QStringLiteral("0"));
  EXPECT_EQ(valueOf(rows, "Separator"), QString());
  EXPECT_EQ(valueOf(rows, "CaptionVisible"), QStringLiteral("(none)"));
  putProperty(common.record(op).dispatch(), probe::kTotal, Variant::i8(-7));
  watch.refresh(op);
  EXPECT_EQ(valueOf(rows, "Total"), QStringLiteral("-7"));
}

// The pane keeps the list of a component's properties between refreshes, never their values: what
// an apply wrote and what another component set through the host show at the next refresh.
TEST_F(WatchTest, RefreshesShowTheValuesTheComponentHoldsNow) {
  const auto [op, design] = selector();
  const int otherDesign = selector({200, 20}).second;
  watch.add(design, op);
  panes::CPropertiesWnd pane{session, [this] { return frame.get(); }};
  select({op});
  pane.refresh(op);
  ASSERT_GE(pane.grid().find(QStringLiteral("Maximum")), 0);
  pane.grid().editValue(pane.grid().find(QStringLiteral("Maximum")), 50.0);
  QApplication::processEvents();  // the apply the grid posted
  settle();
  EXPECT_EQ(valueOf(properties(op), "Maximum"), QStringLiteral("50"));

  // Another component sets Step through the host (no refresh for that); the next value the
  // component reports brings it.
  Variant relay[3] = {Variant::i4(static_cast<std::int32_t>(common.record(design).controlWindow())),
                      Variant::i4(4), Variant::r4(2.5f)};
  runtime::dispatchComponentEvent(*frame->design(), otherDesign, 127, relay);
  ASSERT_FLOAT_EQ(static_cast<float>(get(design, 4, VT_R4).toDouble()), 2.5f);
  Variant value[3] = {Variant::i4(0), Variant::i4(1), Variant::r4(3)};
  runtime::dispatchComponentEvent(*frame->design(), design, 161, value);
  settle();
  EXPECT_EQ(valueOf(properties(op), "Step"), QStringLiteral("2.5"));
  EXPECT_EQ(valueOf(properties(op), "Maximum"), QStringLiteral("50"));
}

TEST_F(WatchTest, DeleteKeyAndDeletingTheComponentEndTheEntry) {
  const auto [first, firstDesign] = selector();
  ASSERT_EQ(first, 0);  // the first record of the table is no exception
  const auto [second, secondDesign] = selector({200, 20});
  for (int r : {first, firstDesign}) runtime::setWatched(common, r, true);
  watch.add(first, firstDesign);
  watch.add(second, secondDesign);
  watch.tree()->setCurrentItem(contacts(first));
  QTest::keyClick(watch.tree(), Qt::Key_Delete);  // not a root: left alone
  ASSERT_NE(watch.entryOf(first), nullptr);
  watch.tree()->setCurrentItem(watch.entryOf(first));
  QTest::keyClick(watch.tree(), Qt::Key_Delete);
  EXPECT_EQ(watch.entryOf(first), nullptr);
  // Its components stop reporting with the watch.
  for (int r : {first, firstDesign}) {
    EXPECT_EQ(common.record(r).isDebug, 0);
    auto* c = dynamic_cast<component_base::CQovBasicOle*>(
        platform::targetFromHandle(common.record(r).controlWindow()));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isWatching());
  }

  select({second});
  runtime::DeleteSelection(common);
  EXPECT_EQ(watch.tree()->topLevelItemCount(), 0);
}

TEST_F(WatchTest, AThousandValuesAreDrawnOnce) {
  const auto [op, design] = selector();
  watch.add(design, op);
  watch.tree()->expandAll();  // the contact row is on screen
  watch.resize(300, 300);
  watch.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&watch));
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  settle();
  watch.tree()->viewport()->installEventFilter(&counter);
  for (int i = 1; i <= 1000; ++i) {
    Variant args[3] = {Variant::i4(0), Variant::i4(1), Variant::r4(float(i))};
    runtime::dispatchComponentEvent(*frame->design(), design, 161, args);
  }
  EXPECT_EQ(counter.paints, 0);  // nothing is drawn while the values arrive
  settle();
  EXPECT_EQ(counter.paints, 1);
  EXPECT_EQ(column(contacts(design), 1), QStringList{QStringLiteral("1000.000000")});
}
