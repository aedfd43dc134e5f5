#include <gtest/gtest.h>

#include "automation/lentarrays.h"
#include "project/componentrecord.h"
#include "runtime/componentevents.h"
#include "runtime/valuerecording.h"
#include "runtime/watchhook.h"
#include "support/nullpageview.h"
#include "views/viewsfixture.h"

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
