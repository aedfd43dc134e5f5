#include <gtest/gtest.h>
#include <QCoreApplication>

#include "bushost.h"
#include "component_base/qovbasicole.h"
#include "platform/messages.h"
#include "platform/widgets/windowops.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

class StandardInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  component_base::CQovBasicOle* component(int i) {
    return dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(host.window(i)));
  }
  BusHost host;
};

}  // namespace

TEST_F(StandardInterfaceTest, CreationTellsTheInterfaceAndKeepsDesignTwinsHidden) {
  const int design = host.create("QOV.TestRelay.1"), op = host.create("QOV.TestRelay.1", true);
  EXPECT_FALSE(component(design)->isOperatorView());
  EXPECT_TRUE(component(op)->isOperatorView());
  platform::showWindow(host.window(design), true);
  EXPECT_FALSE(platform::isWindowVisible(host.window(design)));
  Variant me;
  ASSERT_EQ(getProperty(host.dispatch(design), 233, VT_DISPATCH, me), S_OK);
  EXPECT_EQ(me.toDispatch(), host.dispatch(design));
}

TEST_F(StandardInterfaceTest, DefaultCaptionsCountEveryDesignWindowOfTheModule) {
  const int first = host.create("QOV.Indicator.1");
  const QString caption = getTextProperty(host.dispatch(first), 210);
  const int n = caption.section(u'_', 1).toInt();
  EXPECT_TRUE(caption.startsWith(QStringLiteral("Индикатор_"))) << caption.toStdString();
  host.site(first).destroy();            // closed components still count
  host.create("QOV.Indicator.1", true);  // operator twins do not
  const int next = host.create("QOV.Indicator.1");
  EXPECT_EQ(getTextProperty(host.dispatch(next), 210), QStringLiteral("Индикатор_%1").arg(n + 1));
  EXPECT_EQ(getTextProperty(host.dispatch(next), 231), QStringLiteral("Индикатор_%1").arg(n + 1));
}

TEST_F(StandardInterfaceTest, PropertiesFollowTheirWriteRules) {
  const int d = host.create("QOV.TestRelay.1"), o = host.create("QOV.TestRelay.1", true);
  IDispatch* disp = host.dispatch(d);
  putProperty(disp, 223, Variant::i4(0));
  // Geometry: the design twin stores and tells (108) without resizing; unchanged writes do nothing.
  const QRect before = platform::windowRect(host.window(d));
  host.clearEvents();
  EXPECT_EQ(putProperty(disp, 236, Variant::ui4(140)), S_OK);
  EXPECT_EQ(host.eventsOf(108).size(), 1u);
  EXPECT_EQ(platform::windowRect(host.window(d)), before);
  EXPECT_EQ(getIntProperty(disp, 223), 1);
  putProperty(disp, 223, Variant::i4(0));
  putProperty(disp, 236, Variant::ui4(140));
  EXPECT_EQ(host.eventsOf(108).size(), 1u);
  EXPECT_EQ(getIntProperty(disp, 223), 0);
  // The operator twin resizes its window.
  putProperty(host.dispatch(o), 236, Variant::ui4(90));
  EXPECT_EQ(platform::windowRect(host.window(o)).width(), 90);

  // Writes that change nothing but the modified flag.
  for (DISPID id : {213, 219, 221, 222}) {
    putProperty(disp, 223, Variant::i4(0));
    EXPECT_EQ(putProperty(disp, id, Variant::i4(77)), S_OK);
    EXPECT_EQ(getIntProperty(disp, 223), 1) << id;
  }
  EXPECT_EQ(getIntProperty(disp, 219), 0);
  EXPECT_EQ(getIntProperty(disp, 213), 1);  // the relay has left contacts
  EXPECT_EQ(getIntProperty(disp, 226), 0);
  EXPECT_EQ(getIntProperty(disp, 232), 20);
  EXPECT_EQ(getIntProperty(disp, 252), 3);
  EXPECT_EQ(getTextProperty(disp, 248), QStringLiteral("Release"));
  Variant v;
  EXPECT_EQ(getProperty(disp, 224, VT_BOOL, v), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invokeMethod(disp, 227, {Variant::i4(0)}), DISP_E_BADPARAMCOUNT);
}

TEST_F(StandardInterfaceTest, CaptionAndConfigurationWritesTellTheParentEveryTime) {
  struct ViewLog : platform::Window {
    std::vector<platform::UINT> seen;
    platform::LRESULT windowProc(platform::UINT m, platform::WPARAM, platform::LPARAM) override {
      seen.push_back(m);
      return 0;
    }
  } view;
  ControlSite site;
  ControlCreateParams p;
  p.parent = view.handle();
  ASSERT_EQ(site.create(*platform::Guid::parse(u"{5E1D7C3B-9B2F-4C61-8D4E-1A2B3C4D5E70}"), p),
            S_OK);
  QCoreApplication::processEvents();
  view.seen.clear();
  const QString same = getTextProperty(site.dispatch(), 210);
  putProperty(site.dispatch(), 210, Variant::text(same));  // an unchanged text still tells
  putProperty(site.dispatch(), 248, Variant::text(QStringLiteral("Debug")));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.seen, (std::vector<platform::UINT>{0x4E4, 0x50C}));
}

TEST_F(StandardInterfaceTest, ContactsAreDescribedOnlyByIdentifiedDesignTwins) {
  const int d = host.create("QOV.TestRelay.1"), o = host.create("QOV.TestRelay.1", true);
  host.clearEvents();
  platform::sendMessage(host.window(o), platform::WM_USER + 211, 0, 1);
  EXPECT_TRUE(host.eventsOf(149).empty());
  putProperty(host.dispatch(d), 211, Variant::i4(0));
  platform::sendMessage(host.window(d), platform::WM_USER + 211, 0, 1);
  EXPECT_TRUE(host.eventsOf(149).empty());
  putProperty(host.dispatch(d), 211, Variant::i4(4242));
  platform::sendMessage(host.window(d), platform::WM_USER + 211, 0, 1);
  const auto contacts = host.eventsOf(149);
  ASSERT_EQ(contacts.size(), 3u);
  EXPECT_EQ(contacts[0].args[0].toInt(), 4242);
  EXPECT_EQ(contacts[2].args[1].toInt(), 3);
  EXPECT_EQ(contacts[2].args[2].toText(), QStringLiteral("Cmd"));
  EXPECT_FLOAT_EQ(static_cast<float>(contacts[0].args[5].toDouble()), 0.3f);
  EXPECT_EQ(contacts[2].args[7].toInt(), 20);
  const auto block = host.eventsOf(150);
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0].args[1].toInt(), 62);
  EXPECT_EQ(block[0].args[2].toInt(), 84);
  EXPECT_EQ(block[0].args[3].toInt(), 1);  // left contacts
  EXPECT_EQ(block[0].args[5].toInt(), 0);  // no top contacts
  Variant caption;
  invokeMethod(host.dispatch(d), 229, {Variant::i4(2)}, &caption);
  EXPECT_EQ(caption.toText(), QStringLiteral("Out\tвыход"));
  invokeMethod(host.dispatch(d), 229, {Variant::i4(9)}, &caption);
  EXPECT_EQ(caption.toText(), QStringLiteral("-.-"));
}

TEST_F(StandardInterfaceTest, RunStateClearsInputsAndHidesOperatorTwinsNotVisibleAtRunTime) {
  const int o = host.create("QOV.TestRelay.1", true);
  auto* c = component(o);
  c->contacts()[0].hasValue = 1;
  c->contacts()[1].hasValue = 1;
  putProperty(host.dispatch(o), 230, Variant::boolean(false));
  platform::sendMessage(host.window(o), platform::WM_USER + 215, 1, 0);
  EXPECT_FALSE(c->contacts()[0].hasValue);  // input cleared
  EXPECT_TRUE(c->contacts()[1].hasValue);   // outputs keep theirs
  EXPECT_FALSE(platform::isWindowVisible(host.window(o)));
  platform::sendMessage(host.window(o), platform::WM_USER + 215, 0, 0);
  EXPECT_TRUE(platform::isWindowVisible(host.window(o)));
}

TEST_F(StandardInterfaceTest, WidthToggleAndFillColour) {
  const int d = host.create("QOV.TestRelay.1");
  IDispatch* disp = host.dispatch(d);
  putProperty(disp, 236, Variant::ui4(75));  // both sides carry contacts: narrow 75, wide 180
  platform::sendMessage(host.window(d), platform::WM_USER + 259, 0, 0);
  EXPECT_EQ(getIntProperty(disp, 236), 180);
  platform::sendMessage(host.window(d), platform::WM_USER + 259, 0, 0);
  EXPECT_EQ(getIntProperty(disp, 236), 75);
  putProperty(disp, 236, Variant::ui4(100));
  platform::sendMessage(host.window(d), platform::WM_USER + 259, 0, 0);
  EXPECT_EQ(getIntProperty(disp, 236), 75);  // anything but narrow goes narrow
  platform::sendMessage(host.window(d), platform::WM_USER + 252, 0x00336699, 0);
  EXPECT_EQ(component(d)->fillColour(), 0x00336699u);
}

TEST_F(StandardInterfaceTest, PropertyExchangeRoundTripsAndHostValuesWin) {
  const int a = host.create("QOV.TestRelay.1");
  putProperty(host.dispatch(a), 210, Variant::text(QStringLiteral("Реле.X")));
  putProperty(host.dispatch(a), 231, Variant::text(QStringLiteral("help")));
  putProperty(host.dispatch(a), 232, Variant::i4(7));
  putProperty(host.dispatch(a), 2, Variant::i4(5));
  component_base::PropertyBag bag;
  component(a)->saveProperties(bag);
  EXPECT_TRUE(bag.contains(QStringLiteral("Назваzние")));
  EXPECT_EQ(bag.get(QStringLiteral("Назваzние"))->toString(), QStringLiteral("Реле.X"));
  EXPECT_EQ(bag.get(QStringLiteral("Порядковый номер загрузки"))->toInt(), 7);
  EXPECT_EQ(bag.get(QStringLiteral("Идент вн.объекта"))->toInt(), 0);
  EXPECT_EQ(bag.get(QStringLiteral("_Version"))->toUInt(), 0x20000u);

  // A component the host has not identified yet takes the stored values.
  const int b = host.create("QOV.TestRelay.1");
  putProperty(host.dispatch(b), 211, Variant::i4(0));
  component(b)->loadProperties(bag);
  EXPECT_EQ(getTextProperty(host.dispatch(b), 210), QStringLiteral("Реле.X"));
  EXPECT_EQ(getTextProperty(host.dispatch(b), 231), QStringLiteral("help"));
  EXPECT_EQ(getIntProperty(host.dispatch(b), 232), 7);
  EXPECT_EQ(getIntProperty(host.dispatch(b), 2), 5);

  // Once the host set the identifier, the common properties stay as the host set them.
  const int c = host.create("QOV.TestRelay.1");
  const QString own = getTextProperty(host.dispatch(c), 210);
  component(c)->loadProperties(bag);
  EXPECT_EQ(getTextProperty(host.dispatch(c), 210), own);
  EXPECT_EQ(getIntProperty(host.dispatch(c), 2), 5);  // the component's own still load

  // Absent keys: defaults where the table has them, unchanged elsewhere.
  component_base::PropertyBag empty;
  putProperty(host.dispatch(b), 211, Variant::i4(0));
  component(b)->loadProperties(empty);
  EXPECT_EQ(getTextProperty(host.dispatch(b), 210), QStringLiteral("Реле.X"));
  EXPECT_EQ(getTextProperty(host.dispatch(b), 231), QString());
  EXPECT_EQ(getIntProperty(host.dispatch(b), 232), 7);
}
