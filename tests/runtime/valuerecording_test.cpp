#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include "automation/lentarrays.h"
#include "project/componentrecord.h"

#include "runtime/componentevents.h"
#include "runtime/contactvalues.h"
#include "runtime/valuerecording.h"
#include "runtime/watchhook.h"
#include "support/nullpageview.h"
#include "views/viewsfixture.h"

using automation::DISPID;
using automation::Variant;

namespace {

struct Recorded {
  QString caption, guid, contactName;
  int contact;
  automation::DISPID kind;
  QString value;
};

class ValueRecordingTest : public testsupport::RecordsTest {
 protected:
  void TearDown() override {
    runtime::removeValueListener(listener);
    runtime::setWatchRefresh({});
    RecordsTest::TearDown();
  }
  void report(int record, automation::DISPID dispid, int contact, const Variant& value) {
    std::vector<Variant> args{Variant::i4(0), Variant::i4(contact), value, Variant::i4(0)};
    runtime::dispatchComponentEvent(pageView, record, dispid, args);
  }
  testsupport::NullPageView pageView{session};
  int listener = 0;
};

}  // namespace

// The recorder hears the reporting component's float, integer and text values (not an array's
// count), and the watch is told and shows the same as without it.
TEST_F(ValueRecordingTest, TheRecorderHearsEachValueAndTheWatchStaysAsItWas) {
  const int record = addComponent("QOV.TestBlock.1", {{1, 1, 2}, {2, 2, 1}});
  common.record(record).caption = QStringLiteral("Генератор_1");
  common.record(record).contacts.at(1).name = QStringLiteral("Выход");
  std::vector<Recorded> heard;
  int refreshed = 0;
  runtime::setWatchRefresh([&](int) { ++refreshed; });
  listener = runtime::addValueListener([&](const project::ComponentRecord& r, int contact,
                                           automation::DISPID kind, const Variant& value) {
    heard.push_back({r.caption, r.guid().toString(), r.contacts[contact - 1].name, contact, kind,
                     value.toText()});
  });
  report(record, 161, 2, Variant::r4(41.5f));
  report(record, 162, 1, Variant::i4(-7));
  report(record, 163, 2, Variant::text(QStringLiteral("текст")));
  report(record, 164, 1, Variant::i4(1025));
  report(record, 161, 101, Variant::r4(1.f));  // no such contact
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].caption, "Генератор_1");
  EXPECT_EQ(heard[0].guid, common.record(record).guid().toString());
  EXPECT_EQ(heard[0].contactName, "Выход");
  EXPECT_EQ(heard[0].kind, 161);
  EXPECT_EQ(heard[0].value.toDouble(), 41.5);
  EXPECT_EQ(heard[1].contact, 1);
  EXPECT_EQ(heard[1].value, "-7");
  EXPECT_EQ(heard[2].value, "текст");
  EXPECT_EQ(refreshed, 4);
  const project::ContactSlots& contactSlots = common.record(record).contacts;
  EXPECT_EQ(contactSlots[0].valueKind, project::ContactValueKind::Array);
  EXPECT_EQ(contactSlots[1].valueText, "текст");

  runtime::removeValueListener(listener);
  report(record, 162, 1, Variant::i4(3));
  EXPECT_EQ(heard.size(), 3u);
  EXPECT_EQ(common.record(record).contacts[0].valueInt, 3);
}

// Both twins of a watched component report each value that reaches them or that they send, one
// right after the other; the listeners hear such a pair once, with the design twin, and hear every
// value that only one twin reports, however often it repeats. The slots and the watch still see
// every report.
TEST_F(ValueRecordingTest, TheTwinsReportsOfOneValueAreHeardOnce) {
  const int design = addComponent("QOV.TestBlock.1", {{1, 1, 2}, {2, 2, 1}});
  const int op = addComponent("QOV.TestBlock.1");
  common.setGuid(op, common.record(design).guid());
  common.record(op).isOperatorView = 1;
  ASSERT_EQ(common.findTwin(op), design);
  const int other = addComponent("QOV.TestBlock.1", {{1, 1, 2}});  // a component of its own

  struct Report {
    int record;
    DISPID kind;
    int contact;
    Variant value;
  };
  const Variant one = Variant::r4(1.5f), two = Variant::r4(2.5f);
  const Variant nan = Variant::r4(std::numeric_limits<float>::quiet_NaN());
  const Variant text = Variant::text(QStringLiteral("Партия 7"));
  struct Case {
    const char* what;
    std::vector<Report> reports;
    std::vector<int> heardAt;  // the reports passed on, by position
  };
  const Case cases[] = {
      {"a delivery into both twins, design twin first",
       {{design, 161, 1, one}, {op, 161, 1, one}},
       {0}},
      {"a face edit both twins send, operator twin first",
       {{op, 162, 2, Variant::i4(1)}, {design, 162, 2, Variant::i4(1)}},
       {0}},
      {"a constant signal: every delivery once",
       {{design, 161, 1, one}, {op, 161, 1, one}, {design, 161, 1, one}, {op, 161, 1, one}},
       {0, 2}},
      {"a send of the design twin alone, repeated",
       {{design, 161, 2, one}, {design, 161, 2, one}, {design, 161, 2, one}},
       {0, 1, 2}},
      {"edits that reach the operator twin alone, then a delivery of that value into both",
       {{op, 161, 1, one}, {op, 161, 1, one}, {design, 161, 1, one}, {op, 161, 1, one}},
       {0, 1, 3}},
      {"the twins' values differ: both heard", {{design, 161, 1, one}, {op, 161, 1, two}}, {0, 1}},
      {"the kind differs: both heard",
       {{design, 161, 1, Variant::r4(1.f)}, {op, 162, 1, Variant::i4(1)}},
       {0, 1}},
      {"pairs are per contact: interleaved contacts pair each",
       {{design, 162, 2, Variant::i4(0)},
        {design, 161, 1, one},
        {op, 162, 2, Variant::i4(0)},
        {op, 161, 1, one}},
       {0, 1}},
      {"texts pair by their text", {{design, 163, 1, text}, {op, 163, 1, text}}, {0}},
      {"a NaN is the same NaN in both twins", {{design, 161, 1, nan}, {op, 161, 1, nan}}, {0}},
      {"another component's equal value is its own",
       {{design, 161, 1, one}, {other, 161, 1, one}, {op, 161, 1, one}},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::forgetUnpairedReports(common);  // as at a run's start
    std::vector<int> heardAt;
    std::size_t position = 0;
    int refreshed = 0;
    runtime::setWatchRefresh([&](int) { ++refreshed; });
    listener = runtime::addValueListener(
        [&](const project::ComponentRecord& r, int, automation::DISPID, const Variant&) {
          heardAt.push_back(static_cast<int>(position));
          const int reporter = c.reports[position].record;
          EXPECT_EQ(&r, &common.record(reporter == other ? other : design));
        });
    int expectedRefreshes = 0;
    for (; position < c.reports.size(); ++position) {
      const Report& r = c.reports[position];
      report(r.record, r.kind, r.contact, r.value);
      expectedRefreshes += r.record == op ? 2 : 1;  // an operator twin's report fills both slots
    }
    runtime::removeValueListener(listener);
    runtime::setWatchRefresh({});  // it counted into this case's counter
    EXPECT_EQ(heardAt, c.heardAt);
    EXPECT_EQ(refreshed, expectedRefreshes);
    const Report& last = c.reports.back();
    if (last.kind == 161 && last.record != other) {  // the slots keep every report, paired or not
      EXPECT_EQ(
          std::bit_cast<std::uint32_t>(common.record(design).contacts[last.contact - 1].valueFloat),
          std::bit_cast<std::uint32_t>(static_cast<float>(last.value.toDouble())));
    }
  }

  // A report left unanswered by the last run is no partner of this run's first.
  report(design, 161, 1, one);
  runtime::forgetUnpairedReports(common);
  int heard = 0;
  listener = runtime::addValueListener(
      [&](const project::ComponentRecord&, int, automation::DISPID, const Variant&) { ++heard; });
  report(op, 161, 1, one);
  EXPECT_EQ(heard, 1);
}

// A watched component's float array (event 164: its count plus one, then the lent array's
// number) reaches the array listeners while it is lent; a number that names nothing reaches none.
TEST_F(ValueRecordingTest, ArrayListenersHearTheElementsOfALentArray) {
  const int record = addComponent("QOV.TestBlock.1", {{1, 2, 1}});
  std::vector<std::vector<float>> heard;
  const int id = runtime::addArrayListener(
      [&](const project::ComponentRecord&, int contact, std::span<const float> values) {
        EXPECT_EQ(contact, 1);
        heard.emplace_back(values.begin(), values.end());
      });
  const std::vector<float> trace{1.5f, -2.f, 3.25f};
  {
    const automation::LentArray loan(trace);
    std::vector<Variant> args{Variant::i4(0), Variant::i4(1), Variant::i4(4),
                              Variant::i4(loan.reference())};
    runtime::dispatchComponentEvent(pageView, record, 164, args);
  }
  std::vector<Variant> stale{Variant::i4(0), Variant::i4(1), Variant::i4(4), Variant::i4(999999)};
  runtime::dispatchComponentEvent(pageView, record, 164, stale);
  runtime::removeArrayListener(id);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], trace);
}
