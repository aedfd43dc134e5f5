/*
 * Checks which calls a measuring unit receives when its stored settings are replayed, and in what
 * order. The fixture fills the global unitLists with recognisable values, replay sends one unit's
 * list to a RecordingUnit, and the calls written down there are compared as a single string. Since
 * the lists are shared by the whole process, they are reset before and after each test.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "automation/dispatch.h"
#include "runtime/unitlists.h"

using namespace runtime;
using automation::Variant;

namespace {

// A unit that writes down every call as "member(arg,arg)", reals marked with an 'r'.
struct RecordingUnit : automation::IDispatch {
  QStringList calls;
  automation::HRESULT invoke(automation::DISPID dispid, automation::InvokeKind,
                             std::span<Variant> args, Variant*) override {
    QStringList parts;
    for (const Variant& a : args)
      parts << (a.type() == automation::VT_R8 ? QStringLiteral("r") + QString::number(a.toDouble())
                                              : a.toText());
    // The member is written as its dispatch number, so "7(0,10)" is member 7 called with 0 and 10.
    calls << QStringLiteral("%1(%2)").arg(dispid).arg(parts.join(u','));
    return automation::S_OK;
  }
  automation::HRESULT getIdOfName(const QString&, automation::DISPID*) override {
    // Lookup by name fails, so the replay has to call members by number.
    return automation::E_NOTIMPL;
  }
  const automation::TypeInfo* typeInfo() override { return nullptr; }
};

class UnitListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnitLists& lists = unitLists();
    lists = {};
    UnitEntry e;
    // The fields hold 10 to 15, so an argument gives away its source: 12 in a call can come only
    // from i[2].
    for (int k = 0; k < 6; ++k) e.i[k] = 10 + k;
    lists.list1 = lists.list2 = lists.list3 = {e};
    SyncEntry s;
    s.text1 = QStringLiteral("a"), s.text2 = QStringLiteral("b"), s.integer = 7;
    lists.sync = {s};
  }
  void TearDown() override { unitLists() = {}; }
  QStringList replay(int unitId, UnitReplay mode) {
    RecordingUnit unit;
    ReplayUnitList(&unit, unitId, mode);
    return unit.calls;
  }
};

}  // namespace

// What each unit hears when the run starts and when it is set up again after a lost connection.
TEST_F(UnitListsTest, EachUnitHearsItsListInItsOwnWay) {
  // The order within a row counts. A reconnect puts a 2() first, or 1() for the vibrometer, and
  // leaves out the 11() that the other units hear on connecting. The AC voltmeter goes from 10 to
  // 12 because i[1] is not sent, and the vibrometer hears i[3], as 8(7,r13), only on reconnecting.
  const struct {
    int unit;
    UnitReplay mode;
    const char* calls;
  } cases[] = {
      {kDcVoltmeterUnit, UnitReplay::Connect,
       "1(VoltMeterDC) 7(-1,1) 11() 7(-2,0) 7(0,10) 7(1,11)"},
      {kDcVoltmeterUnit, UnitReplay::Reconnect,
       "2() 1(VoltMeterDC) 7(-1,1) 7(-2,0) 7(0,10) 7(1,11)"},
      {kAcVoltmeterUnit, UnitReplay::Connect,
       "1(VoltMeter) 11() 7(-1,1) 7(-2,0) 7(0,10) 7(1,12) 7(2,13) 7(3,14)"},
      {kAcVoltmeterUnit, UnitReplay::Reconnect,
       "2() 1(VoltMeter) 7(-1,1) 7(-2,0) 7(0,10) 7(1,12) 7(2,13) 7(3,14)"},
      {kVibrometerUnit, UnitReplay::Connect,
       "7(Vibrometer) 8(-1,r1) 8(-2,r0) 8(0,r10) 8(1,r11) 8(2,r12)"},
      {kVibrometerUnit, UnitReplay::Reconnect,
       "1() 7(Vibrometer) 8(-1,r1) 8(-2,r0) 8(0,r10) 8(1,r11) 8(2,r12) 8(7,r13)"},
      {kSyncUnit, UnitReplay::Connect, "1(Synchronization) 11() 6(0,a) 6(1,b) 7(2,7)"},
      {kSyncUnit, UnitReplay::Reconnect, "2() 1(Synchronization) 6(0,a) 6(1,b) 7(2,7)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(replay(c.unit, c.mode).join(u' '), QString::fromLatin1(c.calls))
        << c.unit << (c.mode == UnitReplay::Connect ? " connect" : " reconnect");
}

TEST_F(UnitListsTest, AnEmptyListOrAnUnknownUnitHearsNothing) {
  unitLists() = {};
  for (int unit : {kDcVoltmeterUnit, kAcVoltmeterUnit, kVibrometerUnit, kSyncUnit}) {
    EXPECT_TRUE(replay(unit, UnitReplay::Connect).isEmpty());
    RecordingUnit u;
    DisconnectUnitList(&u, unit);
    EXPECT_TRUE(u.calls.isEmpty());
  }
  // Fills the lists again, so that the silence below is due to the unknown unit number and not to
  // empty lists.
  SetUp();
  EXPECT_TRUE(replay(33998, UnitReplay::Connect).isEmpty());
  ReplayUnitList(nullptr, kSyncUnit, UnitReplay::Connect);  // no unit: nothing to call
  RecordingUnit vibrometer;
  DisconnectUnitList(&vibrometer, kVibrometerUnit);
  // Disconnecting sends the same 1() that opens the vibrometer's reconnect.
  EXPECT_EQ(vibrometer.calls, QStringList{QStringLiteral("1()")});
}
