/*
 * Runs class registration and control hosting against a real control module that
 * registerTestModules puts in the registry. The registry cases go between a ProgID, a class
 * identifier and a module path, while the site cases take a control through creation, use and
 * destruction. The registry outlives a single test, so each case registers the modules first, and
 * the one that unregisters a module puts it back before it ends.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "automation/classregistry.h"
#include "automation/controlsite.h"
#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messagetarget.h"
#include "platform/registrystore.h"
#include "platform/widgets/window.h"
#include "support/testmodules.h"

using namespace automation;

namespace {

// The literal must stay a well-formed GUID: the result of parse is dereferenced unchecked, during
// static initialisation.
const platform::Guid kTestBlock = *platform::Guid::parse(u"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}");

// Keeps events in firing order with the id of the control that sent them, and answers event 103.
struct EventLog : IEventSink {
  std::vector<std::pair<int, DISPID>> events;
  void onControlEvent(int controlId, DISPID dispid, std::span<Variant> args) override {
    events.push_back({controlId, dispid});
    // target() writes the 1 into the variable the control passed by reference; assigning to
    // args[0] itself would only replace the argument.
    if (dispid == 103 && !args.empty()) args[0].target() = Variant::i4(1);
  }
};

}  // namespace

TEST(ClassRegistry, RegistrationWritesProgIdAndModuleFile) {
  ASSERT_TRUE(testsupport::registerTestModules());
  platform::Guid clsid;
  ASSERT_EQ(classes::clsidFromProgId(QStringLiteral("QOV.TestBlock.1"), &clsid), S_OK);
  EXPECT_EQ(clsid, kTestBlock);
  EXPECT_EQ(classes::progIdFromClsid(clsid), QStringLiteral("QOV.TestBlock.1"));
  // Reads the store directly, at the key where COM looks up an in-process server, so the stored
  // layout is checked and not just the classes functions against each other.
  const auto file = platform::registry::getString(
      platform::registry::Hive::ClassesRoot,
      QStringLiteral("CLSID\\") + clsid.toString() + QStringLiteral("\\InprocServer32"), {});
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->endsWith(QStringLiteral("stendor_testmodule.so")));
  EXPECT_EQ(classes::clsidFromProgId(QStringLiteral("QOV.Nothing.1"), &clsid), CO_E_CLASSSTRING);
}

TEST(ControlSite, CreatesAControlAsAChildWindowAndDeliversCreationEvents) {
  ASSERT_TRUE(testsupport::registerTestModules());
  // The parent window and the log are declared before the site, so both outlive it when the test
  // returns.
  platform::Window parent;
  EventLog log;
  ControlSite site;
  ControlCreateParams params;
  params.parent = parent.handle();
  params.controlId = 34007;
  params.sink = &log;
  ASSERT_EQ(site.create(kTestBlock, params), S_OK);
  ASSERT_TRUE(site.isLive());
  EXPECT_EQ(site.classId(), kTestBlock);
  ASSERT_FALSE(log.events.empty());
  // Nothing has been asked of the control yet, so this event came from create itself; the sink
  // therefore has to be in the parameters beforehand.
  EXPECT_EQ(log.events[0], (std::pair<int, DISPID>{34007, 103}));
  EXPECT_EQ(putProperty(site.dispatch(), dispid::Caption, Variant::text(QStringLiteral("Блок"))),
            S_OK);
  EXPECT_EQ(getTextProperty(site.dispatch(), dispid::Caption), QStringLiteral("Блок"));
  Variant unused;
  EXPECT_EQ(getProperty(site.dispatch(), 999, VT_BOOL, unused), DISP_E_MEMBERNOTFOUND);

  // Taken before destroy, to have a handle to test afterwards.
  const platform::HWND window = site.window();
  site.destroy();
  EXPECT_FALSE(platform::isWindow(window));
  EXPECT_EQ(site.dispatch(), nullptr);
}

TEST(ControlSite, AControlDestroyedWithItsParentLeavesTheSiteHarmless) {
  ASSERT_TRUE(testsupport::registerTestModules());
  // On the heap so that it can go before the site does.
  auto parent = std::make_unique<platform::Window>();
  ControlSite site;
  ControlCreateParams params;
  params.parent = parent->handle();
  ASSERT_EQ(site.create(kTestBlock, params), S_OK);
  parent.reset();  // Qt deletes the control with its parent
  EXPECT_FALSE(site.isLive());
  EXPECT_EQ(site.dispatch(), nullptr);
  site.destroy();  // must not touch the gone control
}

TEST(ControlSite, UnregisteredAndUnloadableClassesLeaveTheSiteWithoutAWindow) {
  ASSERT_TRUE(testsupport::registerTestModules());
  ControlSite site;
  EXPECT_EQ(site.create(platform::Guid::create(), {}), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(site.isLive());
  EXPECT_EQ(site.window(), 0u);

  const platform::Guid broken = platform::Guid::create();
  // Registering a class does not open its file: the missing path is accepted here and shows up
  // when create tries to load it. registerModule below needs the module itself and fails at once.
  ASSERT_EQ(classes::registerClass(broken, QStringLiteral("QOV.Broken.1"), QStringLiteral("Broken"),
                                   QStringLiteral("/nonexistent/broken.so")),
            S_OK);
  EXPECT_EQ(site.create(broken, {}), CO_E_DLLNOTFOUND);
  EXPECT_EQ(classes::registerModule(QStringLiteral("/nonexistent/module.so")), CO_E_DLLNOTFOUND);
}

// The module's DllUnregisterServer calls back into the registry (unregisterClass); the registry
// must not hold its lock across that call. Run on a thread so a deadlock fails instead of hanging.
TEST(ClassRegistry, UnregisteringAModuleFinishesAndRemovesItsClasses) {
  ASSERT_TRUE(testsupport::registerTestModules());
  const QString module = QStringLiteral(STENDOR_TEST_MODULE);
  // The promise moves into the thread and the path is copied, so the detached thread uses nothing
  // on this stack. With std::async the future's destructor would wait for a stuck call.
  std::promise<HRESULT> done;
  std::future<HRESULT> result = done.get_future();
  std::thread([done = std::move(done), module]() mutable {
    done.set_value(classes::unregisterModule(module));
  }).detach();
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "unregisterModule did not return (deadlock)";
    // _Exit does not flush stdio buffers, so without this the failure message could be lost.
    std::fflush(stdout);
    std::_Exit(1);  // the stuck thread holds the registry; nothing after this could run
  }
  EXPECT_EQ(result.get(), S_OK);
  platform::Guid clsid;
  EXPECT_NE(classes::clsidFromProgId(QStringLiteral("QOV.TestBlock.1"), &clsid), S_OK);
  IClassFactory* factory = nullptr;
  // The class has to be gone by identifier as well as by name.
  EXPECT_EQ(classes::getClassObject(kTestBlock, &factory), REGDB_E_CLASSNOTREG);

  // Later tests of this binary expect the module registered again.
  ASSERT_EQ(classes::registerModule(module), S_OK);
  EXPECT_EQ(classes::clsidFromProgId(QStringLiteral("QOV.TestBlock.1"), &clsid), S_OK);
}
