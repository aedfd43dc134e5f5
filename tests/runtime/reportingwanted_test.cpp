// Who wants a component's reports: the watch, a run's contact monitor and the web view each want
// and stop wanting on their own, and the component reports while any of them wants it.

#include <gtest/gtest.h>

#include "automation/controlsite.h"
#include "component_base/qovbasicole.h"
#include "platform/messagetarget.h"
#include "platform/widgets/window.h"
#include "project/common.h"
#include "project/session.h"
#include "runtime/contactmonitor.h"
#include "runtime/reportingwanted.h"
#include "support/testmodules.h"

namespace {

using runtime::ReportWanter;

// QOV.Indicator.1: a real component, which reports while it is told to (0x4D9).
const char* const kIndicatorClsid = "{5A1C0003-7D3E-4B8A-9C21-0F5E3A6B7C03}";

// Runs real indicator controls inside a window, so a test can compare what the records say is
// wanted with what the live component does.
class ReportingWantedTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  // The monitor is stopped without naming a session, so it would otherwise run on past this
  // fixture. It is stopped while the records still exist, and the records are cleared while the
  // parent window is still alive.
  void TearDown() override {
    runtime::stopContactMonitor();
    common.clear();
  }
  // Appends a record and creates its control as a child of the fixture's window. The unique id is
  // set last because the window handle it is taken from exists only once the control has been
  // created.
  int addIndicator() {
    const int index = common.appendRecord(platform::Guid::create(), "QOV.Indicator.1");
    project::ComponentRecord& r = common.record(index);
    r.control = std::make_unique<automation::ControlSite>();
    automation::ControlCreateParams p;
    p.parent = view.handle();
    p.controlId = 35000 + index;
    EXPECT_TRUE(automation::succeeded(
        r.control->create(*platform::Guid::parse(QString::fromLatin1(kIndicatorClsid)), p)));
    common.setUniqueId(index, r.controlWindow());
    return index;
  }
  // Asks the live component itself, found through its window handle. A handle that leads to no
  // component of the expected class counts as not reporting.
  bool reports(int record) {
    auto* c = dynamic_cast<component_base::CQovBasicOle*>(
        platform::targetFromHandle(common.record(record).controlWindow()));
    return c && c->isWatching();
  }
  // The order of these members matters: common refers into the session, so the session must be
  // constructed first.
  project::Session session;
  project::CCommon& common = session.common();
  platform::Window view;
};

enum class Step {
  Watch,
  Unwatch,
  Serve,
  StopServing,
  StartMonitor,
  StopMonitor,
};

const char* name(Step s) {
  switch (s) {
    case Step::Watch:
      return "watch";
    case Step::Unwatch:
      return "unwatch";
    case Step::Serve:
      return "serve";
    case Step::StopServing:
      return "stop serving";
    case Step::StartMonitor:
      return "start monitor";
    case Step::StopMonitor:
      return "stop monitor";
  }
  // Reached only for a value outside the enumerators, since each of them returns above.
  return "?";
}

}  // namespace

// Wanting is kept per wanter, not as a plain count. With the watch and the web view both wanting,
// a count would go from 2 to 0 when serving stops twice and silence the watch; here the second
// stop changes nothing, and reporting ends with the unwatch.
TEST_F(ReportingWantedTest, AComponentReportsWhileAnyOfItsWantersWantsIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<Step, bool>> steps;  // the step, then whether it reports
  } cases[] = {
      {"a watch ending while served leaves the browsers their values",
       {{Step::Watch, true},
        {Step::Serve, true},
        {Step::Unwatch, true},
        {Step::StopServing, false}}},
      {"serving that stops leaves the watch on",
       {{Step::Serve, true},
        {Step::Watch, true},
        {Step::StopServing, true},
        {Step::Unwatch, false}}},
      {"a server stopped twice stops nobody else's wanting",
       {{Step::Watch, true},
        {Step::Serve, true},
        {Step::StopServing, true},
        {Step::StopServing, true},
        {Step::Unwatch, false}}},
      {"a watch ended twice does not end the serving",
       {{Step::Serve, true},
        {Step::Watch, true},
        {Step::Unwatch, true},
        {Step::Unwatch, true},
        {Step::StopServing, false}}},
      {"the contact monitor and the web view",
       {{Step::StartMonitor, true},
        {Step::Serve, true},
        {Step::StopMonitor, true},
        {Step::StopServing, false}}},
      {"all three",
       {{Step::Serve, true},
        {Step::StartMonitor, true},
        {Step::Watch, true},
        {Step::StopServing, true},
        {Step::Unwatch, true},
        {Step::StopMonitor, false}}},
      {"nobody", {{Step::StopServing, false}, {Step::Unwatch, false}, {Step::StopMonitor, false}}},
  };
  for (const Case& c : cases) {
    // Each case gets its own indicator and the table is cleared afterwards, so no wanter carries
    // over from one case to the next.
    const int watched = addIndicator();
    // A record for the contact monitor: an input set to record.
    project::ContactSetting recorded;
    // The monitor wants reports because of this setting; with it in place, starting the monitor
    // alone is enough to make the component report.
    recorded.contact = 1, recorded.record = true;
    common.record(watched).contactSettings.set(recorded);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto [step, expected] = c.steps[i];
      switch (step) {
        case Step::Watch:
          runtime::setWatched(common, watched, true);
          break;
        case Step::Unwatch:
          runtime::setWatched(common, watched, false);
          break;
        case Step::Serve:
          runtime::wantReports(common, watched, ReportWanter::WebView);
          break;
        case Step::StopServing:
          // Serving is asked for per record but released for the whole table, so no record index
          // is passed. The watch, by contrast, is switched on and off for one record.
          runtime::releaseReports(common, ReportWanter::WebView);
          break;
        case Step::StartMonitor:
          runtime::startContactMonitor(session);
          break;
        case Step::StopMonitor:
          runtime::stopContactMonitor();
          break;
      }
      // Both sides are checked after every step: first the live component, then the record's own
      // account of being wanted, so a change that reaches just one of them is noticed.
      EXPECT_EQ(reports(watched), expected)
          << c.what << ", step " << i << " (" << name(step) << ")";
      EXPECT_EQ(runtime::reportsWanted(common.record(watched)), expected)
          << c.what << ", step " << i;
    }
    common.clear();
  }
}
