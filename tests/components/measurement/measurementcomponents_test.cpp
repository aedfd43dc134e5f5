#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

#include "automation/classregistry.h"
#include "automation/standarddispids.h"
#include "component_base/bushost.h"
#include "component_base/qovbasicole.h"
#include "platform/messages.h"
#include "platform/widgets/windowops.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

// Components are addressed by the index that the host returns on creation; the helpers turn that
// index into a dispatch, a window or a C++ object. Each test gets a host of its own, while the
// modules are registered once for the whole suite.
class MeasurementComponentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(testsupport::registerTestModules());
    ASSERT_TRUE(succeeded(classes::registerModule(QStringLiteral(STENDOR_MEASUREMENT_MODULE))));
  }
  // Both twins of one component, introduced to each other as the loader does; the design twin.
  int twins(const char* progId) {
    // The operator twin is created first, and the formula test relies on this order when it
    // reaches that twin as the design index minus one.
    const int op = host.create(progId, true), design = host.create(progId);
    // Each twin is told the other's window handle, so both must exist before either property is
    // set.
    putProperty(host.dispatch(design), dispid::SecondIdent,
                Variant::i4(static_cast<int>(host.window(op))));
    putProperty(host.dispatch(op), dispid::SecondIdent,
                Variant::i4(static_cast<int>(host.window(design))));
    return design;
  }
  // Saving and loading are called on the C++ object, not through dispatch, so the index is
  // resolved to a window handle, its widget and then the common base class.
  component_base::CQovBasicOle* component(int i) {
    return dynamic_cast<component_base::CQovBasicOle*>(platform::widgetFromHandle(host.window(i)));
  }
  // Property 2 is the indicator's displayed text. The tests take an empty string to mean that no
  // value has arrived.
  QString shown(int indicator) { return getTextProperty(host.dispatch(indicator), 2); }
  // Text that is not a number converts to 0, so wait for a value before comparing.
  double shownNumber(int indicator) { return shown(indicator).toDouble(); }
  // A failed assertion here ends only this helper; the calling test is marked as failed but
  // carries on.
  void put(int i, DISPID id, const Variant& v) {
    ASSERT_EQ(putProperty(host.dispatch(i), id, v), S_OK) << id;
  }
  BusHost host;
};

}  // namespace

// The path of a measurement: generator → spectrum → indicators, generator → limit → indicator,
// indicators → formula, while the generator's own timer runs.
TEST_F(MeasurementComponentsTest, AGeneratorFeedsSpectrumLimitAndFormulaWhileRunning) {
  const int gen = twins("QOV.Generator.1");
  const int spectrum = twins("QOV.Spectrum.1");
  const int limit = twins("QOV.Limit.1");
  const int formula = twins("QOV.Formula.1");
  const int scope = twins("QOV.Scope.1");
  const int peak = host.create("QOV.Indicator.1"), level = host.create("QOV.Indicator.1");
  const int inRange = host.create("QOV.Indicator.1"), result = host.create("QOV.Indicator.1");
  put(gen, 2, Variant::r8(1000));
  put(gen, 3, Variant::r8(2));
  put(limit, 1, Variant::r8(-3));
  put(limit, 2, Variant::r8(3));
  // Scales the peak frequency from 1000 down to 1, so a pass shows that the formula ran and did
  // not merely forward its input.
  put(formula, 1, Variant::text(QStringLiteral("a / 1000")));
  host.link(gen, 1, spectrum, 1);
  host.link(gen, 1, scope, 1);
  host.link(gen, 2, limit, 1);
  host.link(spectrum, 3, peak, 1);
  host.link(spectrum, 4, level, 1);
  host.link(spectrum, 3, formula, 1);
  host.link(limit, 2, inRange, 1);
  host.link(formula, 5, result, 1);
  EXPECT_EQ(shown(peak), QString());  // nothing travels before the run
  host.setRunning(true);
  // Four 1 024-sample blocks make the first 4 096-point spectrum: about 85 ms of signal.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(peak).isEmpty(); }, 10000));
  // The tolerance is one bin, 48000 / 4096, or about 11.7 Hz.
  EXPECT_NEAR(shownNumber(peak), 1000, 48000.0 / 4096);
  // An amplitude of 2 is about 6.02 dB relative to 1.
  EXPECT_NEAR(shownNumber(level), 20 * std::log10(2.0), 0.1);
  EXPECT_EQ(shown(inRange), QStringLiteral("1"));
  // One bin of error becomes about 0.012 after the division, which 0.02 still covers.
  EXPECT_NEAR(shownNumber(result), 1.0, 0.02);
  host.setRunning(false);
  // Narrowing the limits below the amplitude puts the signal out of range in the next run.
  put(limit, 2, Variant::r8(1));
  host.setRunning(true);
  // The indicator showed 1 in the first run, so the wait is for the change to 0, not for any text
  // at all.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown(inRange) == QStringLiteral("0"); }, 10000));
  host.setRunning(false);
}

TEST_F(MeasurementComponentsTest, PropertiesSurviveSaveAndLoad) {
  struct Case {
    const char* progId;
    std::vector<std::pair<DISPID, Variant>> values;
  };
  const Case cases[] = {
      {"QOV.Generator.1",
       {{1, Variant::text(QStringLiteral("Пила"))},
        {2, Variant::r8(123.5)},
        {3, Variant::r8(0.25)},
        {4, Variant::r8(-1)},
        {5, Variant::r8(96000)},
        {6, Variant::i4(512)}}},
      {"QOV.Scope.1",
       {{1, Variant::i4(2048)},
        {2, Variant::boolean(false)},
        {3, Variant::r8(-5)},
        {4, Variant::r8(5)},
        {5, Variant::boolean(true)},
        {6, Variant::r8(0.5)},
        {7, Variant::boolean(true)}}},
      {"QOV.Spectrum.1",
       {{1, Variant::text(QStringLiteral("Блэкмана-Харриса"))},
        {2, Variant::text(QStringLiteral("16384"))},
        {3, Variant::i4(8)},
        {4, Variant::text(QStringLiteral("Линейная"))},
        {5, Variant::r8(44100)}}},
      {"QOV.Formula.1", {{1, Variant::text(QStringLiteral("max(a, b) - c*d"))}}},
      {"QOV.Limit.1",
       {{1, Variant::r8(-2)},
        {2, Variant::r8(7)},
        {3, Variant::r8(0.5)},
        {4, Variant::i4(1)},
        {5, Variant::i4(3)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progId);
    const int first = host.create(c.progId);
    for (const auto& [id, value] : c.values) put(first, id, value);
    component_base::PropertyBag bag;
    component(first)->saveProperties(bag);
    const int second = host.create(c.progId);
    component(second)->loadProperties(bag);
    for (const auto& [id, value] : c.values) {
      Variant v;
      ASSERT_EQ(getProperty(host.dispatch(second), id, value.type(), v), S_OK);
      EXPECT_EQ(v.toText(), value.toText()) << "property " << id;
    }
  }
}

// Option lists are text properties whose help string lists the options, so the properties pane
// offers them as a list; values outside the list and ranges are refused or brought into range.
TEST_F(MeasurementComponentsTest, ChoicesAndRangesAreEnforced) {
  const int gen = host.create("QOV.Generator.1");
  // The rejected text begins with the listed option "Синус", so a prefix match is not enough, and
  // the refusal must leave the old value in place.
  EXPECT_NE(putProperty(host.dispatch(gen), 1, Variant::text(QStringLiteral("Синусоида"))), S_OK);
  EXPECT_EQ(getTextProperty(host.dispatch(gen), 1), QStringLiteral("Синус"));
  // Unlike an unknown option, a number out of range is accepted with S_OK and raised to the
  // minimum of 1.
  put(gen, 6, Variant::i4(0));
  Variant v;
  ASSERT_EQ(getProperty(host.dispatch(gen), 6, VT_I4, v), S_OK);
  EXPECT_EQ(v.toInt(), 1);
  const TypeInfo* info = host.dispatch(gen)->typeInfo();
  ASSERT_NE(info, nullptr);
  bool listed = false;
  for (const VarDesc& d : info->vars)
    if (d.dispid == 1)
      listed =
          d.helpString == QStringLiteral("Форма сигнала:Синус;Меандр;Треугольник;Пила;Белый шум;");
  EXPECT_TRUE(listed);
  // A stored option the list no longer has falls back to the default.
  component_base::PropertyBag bag;
  // Starting from a real saved bag leaves the two overwritten entries as the only bad ones.
  component(gen)->saveProperties(bag);
  bag.set(QStringLiteral("Waveform"), QStringLiteral("Косинус"));
  bag.set(QStringLiteral("SampleRate"), -1.0);
  const int other = host.create("QOV.Generator.1");
  component(other)->loadProperties(bag);
  EXPECT_EQ(getTextProperty(host.dispatch(other), 1), QStringLiteral("Синус"));
  ASSERT_EQ(getProperty(host.dispatch(other), 5, VT_R8, v), S_OK);
  EXPECT_GE(v.toDouble(), 1.0);
}

TEST_F(MeasurementComponentsTest, AFormulaWaitsForItsInputsAndShowsItsErrors) {
  const int formula = twins("QOV.Formula.1");
  const int a = host.create("QOV.Selector.1"), b = host.create("QOV.Selector.1");
  const int out = host.create("QOV.Indicator.1");
  host.link(a, 1, formula, 1);
  host.link(b, 1, formula, 2);
  host.link(formula, 5, out, 1);
  // The output must stay empty until both inputs are usable; 6 / 4 then shows as 1.50. Had a good
  // result come before the zero, the empty text could not prove that nothing was delivered.
  put(formula, 1, Variant::text(QStringLiteral("a / b")));
  host.setRunning(true);
  put(a, 1, Variant::r4(6));
  EXPECT_EQ(shown(out), QString());  // b has no value yet
  put(b, 1, Variant::r4(0));
  EXPECT_EQ(shown(out), QString());  // division by zero delivers nothing
  put(b, 1, Variant::r4(4));
  EXPECT_EQ(shown(out), QStringLiteral("1.50"));
  host.setRunning(false);
  // Drops earlier events so that the count of one below belongs to the bad formula alone.
  host.clearEvents();
  // The stray asterisk is at offset 4 counted from 0, but the message shown to the user counts
  // from 1 and says 5.
  put(formula, 1, Variant::text(QStringLiteral("a + * b")));
  const auto reported = host.eventsOf(112);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_TRUE(reported[0].args[0].toText().contains(QStringLiteral("позиции 5")));
  // The operator twin's face shows the error.
  bool faceShowsIt = false;
  for (QLabel* label :
       platform::widgetFromHandle(host.window(formula - 1))->findChildren<QLabel*>())
    faceShowsIt |= label->text().contains(QStringLiteral("позиции 5"));
  EXPECT_TRUE(faceShowsIt);
}

TEST_F(MeasurementComponentsTest, MissingOrForgedArraysAreIgnored) {
  const int spectrum = twins("QOV.Spectrum.1");
  const int scope = twins("QOV.Scope.1");
  const int peak = host.create("QOV.Indicator.1");
  host.link(spectrum, 3, peak, 1);
  host.setRunning(true);
  // The method is invoked directly, bypassing the links, since a linked source would supply a
  // genuine reference. Return values are not checked: the calls must simply be survived and
  // produce no peak.
  for (const int target : {spectrum, scope}) {
    // References that were never lent, and counts beyond what was.
    for (const auto& [ref, count] :
         std::vector<std::pair<int, int>>{{0, 4096}, {1, 4096}, {12345, 10}, {-1, 100}, {1, -5}})
      invokeMethod(host.dispatch(target), dispid::RefreshData2,
                   {Variant::i4(0), Variant::i4(1), Variant::text(QString()), Variant::i4(ref),
                    Variant::i4(count), Variant::i4(component_base::kArrayFloats)});
  }
  EXPECT_EQ(shown(peak), QString());
  host.setRunning(false);
}

// A spectrum that reports its values (0x4D9: watched, or wanted by the web view) reports the
// spectrum it sends (event 164 at its output 2, one more than the bins) beside the block it
// receives; one that does not reports nothing, and a generator's blocks are passed on unreported.
TEST_F(MeasurementComponentsTest, AReportingSpectrumReportsItsOutputArray) {
  const auto arrays = [&](int component, int contact) {
    std::vector<int> counts;
    for (const testsupport::RecordedEvent& e : host.eventsOf(164))
      if (e.controlId == 34000 + component && e.args.at(1).toInt() == contact)
        counts.push_back(e.args.at(2).toInt());
    return counts;
  };
  for (const bool reporting : {false, true}) {
    SCOPED_TRACE(reporting ? "reporting" : "not reporting");
    const int gen = twins("QOV.Generator.1");
    const int spectrum = twins("QOV.Spectrum.1");
    const int peak = host.create("QOV.Indicator.1");
    put(gen, 2, Variant::r8(1000));
    host.link(gen, 1, spectrum, 1);
    host.link(spectrum, 3, peak, 1);
    for (const int c : {gen, spectrum})
      platform::sendMessage(host.window(c), platform::kMsgWatch, reporting, reporting);
    host.clearEvents();
    host.setRunning(true);
    // The first spectrum (4 096 points, about 85 ms of signal) and a few more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(peak).isEmpty(); }, 10000));
    QTest::qWait(200);
    host.setRunning(false);
    const std::vector<int> out = arrays(spectrum, 2);
    EXPECT_EQ(out.empty(), !reporting);
    for (int count : out) EXPECT_EQ(count, 4096 / 2 + 1 + 1);  // bins 0 … N/2, and one more
    EXPECT_EQ(arrays(spectrum, 1).empty(), !reporting);        // the block it receives, as before
    EXPECT_TRUE(arrays(gen, 1).empty());
  }
}
