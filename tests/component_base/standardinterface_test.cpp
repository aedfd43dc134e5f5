/*
 * Checks the members and messages that components share through their common base: creation,
 * captions, geometry, contact descriptions, run state, stored properties and type information. The
 * tests create components in the host, act on them by property writes or window messages, and look
 * at property reads, recorded events and real window rectangles. Design and operator twins are
 * often compared, because the same write or message acts differently on them. The identifier
 * counts too: the host sets one at creation, and tests that need a component not yet identified
 * write 0 over it.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <cmath>
#include <limits>

#include "automation/standarddispids.h"
#include "bushost.h"
#include "component_base/qovbasicole.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "platform/widgets/windowops.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

class StandardInterfaceTest : public ::testing::Test {
 protected:
  // The ProgIDs used below are known only after registration, so this comes before the first
  // create.
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  // Null when the window's target is not built on the base; the tests use the result unchecked, so
  // they pass only components that are.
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
  // Asks for the window to be shown on purpose: a design twin has to stay hidden even then.
  platform::showWindow(host.window(design), true);
  EXPECT_FALSE(platform::isWindowVisible(host.window(design)));
  Variant me;
  ASSERT_EQ(getProperty(host.dispatch(design), dispid::meDispatch, VT_DISPATCH, me), S_OK);
  // The same pointer that the host holds, not merely an equal interface.
  EXPECT_EQ(me.toDispatch(), host.dispatch(design));
}

TEST_F(StandardInterfaceTest, DefaultCaptionsCountEveryDesignWindowOfTheModule) {
  const int first = host.create("QOV.Indicator.1");
  const QString caption = getTextProperty(host.dispatch(first), dispid::Caption);
  // Takes the number after the underscore. The counter also covers components made by earlier
  // tests in the process, so the test compares with n and does not expect a fixed number: after
  // Индикатор_4 comes Индикатор_5.
  const int n = caption.section(u'_', 1).toInt();
  EXPECT_TRUE(caption.startsWith(QStringLiteral("Индикатор_"))) << caption.toStdString();
  host.site(first).destroy();            // closed components still count
  host.create("QOV.Indicator.1", true);  // operator twins do not
  const int next = host.create("QOV.Indicator.1");
  EXPECT_EQ(getTextProperty(host.dispatch(next), dispid::Caption),
            QStringLiteral("Индикатор_%1").arg(n + 1));
  // The help text starts out equal to the default caption.
  EXPECT_EQ(getTextProperty(host.dispatch(next), dispid::sHelpString),
            QStringLiteral("Индикатор_%1").arg(n + 1));
}

TEST_F(StandardInterfaceTest, PropertiesFollowTheirWriteRules) {
  const int d = host.create("QOV.TestRelay.1"), o = host.create("QOV.TestRelay.1", true);
  IDispatch* disp = host.dispatch(d);
  // Creation and the host's own writes may have set the modified flag; it is cleared so that the
  // next write can be seen to set it.
  putProperty(disp, dispid::IdentModify, Variant::i4(0));
  // Geometry: the design twin stores and tells (108) without resizing; unchanged writes do nothing.
  const QRect before = platform::windowRect(host.window(d));
  host.clearEvents();
  EXPECT_EQ(putProperty(disp, dispid::Width, Variant::ui4(140)), S_OK);
  EXPECT_EQ(host.eventsOf(108).size(), 1u);
  // The new width is only stored and reported; the window of the design twin keeps its rectangle.
  EXPECT_EQ(platform::windowRect(host.window(d)), before);
  EXPECT_EQ(getIntProperty(disp, dispid::IdentModify), 1);
  putProperty(disp, dispid::IdentModify, Variant::i4(0));
  // The second write of 140 is equal to the stored width, so there is still one 108 event and the
  // flag stays 0.
  putProperty(disp, dispid::Width, Variant::ui4(140));
  EXPECT_EQ(host.eventsOf(108).size(), 1u);
  EXPECT_EQ(getIntProperty(disp, dispid::IdentModify), 0);
  // The operator twin resizes its window.
  putProperty(host.dispatch(o), dispid::Width, Variant::ui4(90));
  EXPECT_EQ(platform::windowRect(host.window(o)).width(), 90);

  // Writes that change nothing but the modified flag.
  for (DISPID id :
       {dispid::hasLeftOffset, dispid::savedHwnd, dispid::LabelHWND, dispid::hasRightOffset}) {
    // Cleared for each member in turn, so that each write has to set the flag by itself.
    putProperty(disp, dispid::IdentModify, Variant::i4(0));
    EXPECT_EQ(putProperty(disp, id, Variant::i4(77)), S_OK);
    EXPECT_EQ(getIntProperty(disp, dispid::IdentModify), 1) << id;
  }
  // The write of 77 was answered with S_OK, but the value was not taken.
  EXPECT_EQ(getIntProperty(disp, dispid::savedHwnd), 0);
  // Follows from the contacts, so it reads 1 and not the 77 written above.
  EXPECT_EQ(getIntProperty(disp, dispid::hasLeftOffset), 1);  // the relay has left contacts
  EXPECT_EQ(getIntProperty(disp, dispid::IsSource), 0);
  EXPECT_EQ(getIntProperty(disp, dispid::queue), 20);
  EXPECT_EQ(getIntProperty(disp, dispid::QueOnRun), 3);
  EXPECT_EQ(getTextProperty(disp, dispid::Configuration), QStringLiteral("Release"));
  Variant v;
  // No member has this number, and the read fails with an error of its own instead of giving an
  // empty value.
  EXPECT_EQ(getProperty(disp, 224, VT_BOOL, v), DISP_E_MEMBERNOTFOUND);
  // RefreshData takes more than one argument; the wrong count is refused with an error.
  EXPECT_EQ(invokeMethod(disp, dispid::RefreshData, {Variant::i4(0)}), DISP_E_BADPARAMCOUNT);
}

TEST_F(StandardInterfaceTest, CaptionAndConfigurationWritesTellTheParentEveryTime) {
  // Stands in for the parent view and notes each message in order of arrival, handling none.
  struct ViewLog : platform::Window {
    std::vector<platform::UINT> seen;
    platform::LRESULT windowProc(platform::UINT m, platform::WPARAM, platform::LPARAM) override {
      seen.push_back(m);
      return 0;
    }
  } view;
  // Used without the host so that the parent can be the logging view. Declared after the view, it
  // is destroyed first, while its parent window still exists.
  ControlSite site;
  ControlCreateParams p;
  p.parent = view.handle();
  ASSERT_EQ(site.create(*platform::Guid::parse(u"{5E1D7C3B-9B2F-4C61-8D4E-1A2B3C4D5E70}"), p),
            S_OK);
  // Creation may leave messages for the parent in the queue. They are delivered first and then
  // forgotten, so that the log holds only what the two writes cause.
  QCoreApplication::processEvents();
  view.seen.clear();
  const QString same = getTextProperty(site.dispatch(), dispid::Caption);
  putProperty(site.dispatch(), dispid::Caption,
              Variant::text(same));  // an unchanged text still tells
  putProperty(site.dispatch(), dispid::Configuration, Variant::text(QStringLiteral("Debug")));
  // The queue has to run before the log is compared, since the parent may not have its messages
  // yet.
  QCoreApplication::processEvents();
  // Compares the whole log, so an additional message or a changed order fails as well.
  EXPECT_EQ(view.seen, (std::vector<platform::UINT>{platform::kMsgCaptionChanged,
                                                    platform::kMsgConfiguration}));
}

TEST_F(StandardInterfaceTest, ContactsAreDescribedOnlyByIdentifiedDesignTwins) {
  const int d = host.create("QOV.TestRelay.1"), o = host.create("QOV.TestRelay.1", true);
  host.clearEvents();
  // The last argument, 1, asks for the contact descriptions. The operator twin gives none although
  // the host has identified it.
  platform::sendMessage(host.window(o), platform::kMsgContacts, 0, 1);
  EXPECT_TRUE(host.eventsOf(149).empty());
  // An identifier of 0 means not yet identified, and then a design twin stays silent too.
  putProperty(host.dispatch(d), dispid::uniqueIdent, Variant::i4(0));
  platform::sendMessage(host.window(d), platform::kMsgContacts, 0, 1);
  EXPECT_TRUE(host.eventsOf(149).empty());
  putProperty(host.dispatch(d), dispid::uniqueIdent, Variant::i4(4242));
  platform::sendMessage(host.window(d), platform::kMsgContacts, 0, 1);
  const auto contacts = host.eventsOf(149);
  // One 149 event for each of the relay's three contacts, each starting with the identifier 4242
  // just written.
  ASSERT_EQ(contacts.size(), 3u);
  EXPECT_EQ(contacts[0].args[0].toInt(), 4242);
  // Contacts are numbered from 1, so the third event carries 3.
  EXPECT_EQ(contacts[2].args[1].toInt(), 3);
  EXPECT_EQ(contacts[2].args[2].toText(), QStringLiteral("Cmd"));
  // 0.3 has no exact binary form, and as a float widened to double it differs from the double 0.3;
  // the comparison is therefore made in float.
  EXPECT_FLOAT_EQ(static_cast<float>(contacts[0].args[5].toDouble()), 0.3f);
  EXPECT_EQ(contacts[2].args[7].toInt(), 20);
  const auto block = host.eventsOf(150);
  // A single 150 event describes the block as a whole, next to the one event per contact.
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0].args[1].toInt(), 62);
  EXPECT_EQ(block[0].args[2].toInt(), 84);
  EXPECT_EQ(block[0].args[3].toInt(), 1);  // left contacts
  EXPECT_EQ(block[0].args[5].toInt(), 0);  // no top contacts
  Variant caption;
  invokeMethod(host.dispatch(d), dispid::ContactCaption, {Variant::i4(2)}, &caption);
  // Name and description come as one text, separated by a tab.
  EXPECT_EQ(caption.toText(), QStringLiteral("Out\tвыход"));
  // The relay has three contacts, so number 9 does not exist; the call gives a placeholder text.
  invokeMethod(host.dispatch(d), dispid::ContactCaption, {Variant::i4(9)}, &caption);
  EXPECT_EQ(caption.toText(), QStringLiteral("-.-"));
}

TEST_F(StandardInterfaceTest, RunStateClearsInputsAndHidesOperatorTwinsNotVisibleAtRunTime) {
  const int o = host.create("QOV.TestRelay.1", true);
  auto* c = component(o);
  // The flags are set by hand, so no partner has to deliver a value first. Element 0 is an input
  // and element 1 an output.
  c->contacts()[0].hasValue = 1;
  c->contacts()[1].hasValue = 1;
  putProperty(host.dispatch(o), dispid::IsVisibleAtRunTime, Variant::boolean(false));
  platform::sendMessage(host.window(o), platform::kMsgRunState, 1, 0);
  EXPECT_FALSE(c->contacts()[0].hasValue);  // input cleared
  EXPECT_TRUE(c->contacts()[1].hasValue);   // outputs keep theirs
  EXPECT_FALSE(platform::isWindowVisible(host.window(o)));
  // The end of the run shows the twin again: the setting hides it only while running.
  platform::sendMessage(host.window(o), platform::kMsgRunState, 0, 0);
  EXPECT_TRUE(platform::isWindowVisible(host.window(o)));
}

TEST_F(StandardInterfaceTest, WidthToggleAndFillColour) {
  const int d = host.create("QOV.TestRelay.1");
  IDispatch* disp = host.dispatch(d);
  putProperty(disp, dispid::Width,
              Variant::ui4(75));  // both sides carry contacts: narrow 75, wide 180
  // The toggle goes by the stored width: 75 becomes 180, 180 becomes 75, and 100, being neither,
  // becomes 75.
  platform::sendMessage(host.window(d), platform::kMsgWidthToggle, 0, 0);
  EXPECT_EQ(getIntProperty(disp, dispid::Width), 180);
  platform::sendMessage(host.window(d), platform::kMsgWidthToggle, 0, 0);
  EXPECT_EQ(getIntProperty(disp, dispid::Width), 75);
  putProperty(disp, dispid::Width, Variant::ui4(100));
  platform::sendMessage(host.window(d), platform::kMsgWidthToggle, 0, 0);
  EXPECT_EQ(getIntProperty(disp, dispid::Width), 75);  // anything but narrow goes narrow
  platform::sendMessage(host.window(d), platform::kMsgFillColour, 0x00336699, 0);
  // The colour is kept exactly as it came in the message.
  EXPECT_EQ(component(d)->fillColour(), 0x00336699u);
}

TEST_F(StandardInterfaceTest, PropertyExchangeRoundTripsAndHostValuesWin) {
  const int a = host.create("QOV.TestRelay.1");
  putProperty(host.dispatch(a), dispid::Caption, Variant::text(QStringLiteral("Реле.X")));
  putProperty(host.dispatch(a), dispid::sHelpString, Variant::text(QStringLiteral("help")));
  putProperty(host.dispatch(a), dispid::queue, Variant::i4(7));
  // Property 2 belongs to the relay itself and not to the common interface, so it shows below how
  // a component's own values are loaded.
  putProperty(host.dispatch(a), 2, Variant::i4(5));
  component_base::PropertyBag bag;
  component(a)->saveProperties(bag);
  // The key is spelt with a Latin z among the Cyrillic letters. Stored properties are found by
  // exactly this spelling, so it has to stay as it is.
  EXPECT_TRUE(bag.contains(QStringLiteral("Назваzние")));
  EXPECT_EQ(bag.get(QStringLiteral("Назваzние"))->toString(), QStringLiteral("Реле.X"));
  EXPECT_EQ(bag.get(QStringLiteral("Порядковый номер загрузки"))->toInt(), 7);
  EXPECT_EQ(bag.get(QStringLiteral("Идент вн.объекта"))->toInt(), 0);
  EXPECT_EQ(bag.get(QStringLiteral("_Version"))->toUInt(), 0x20000u);

  // A component the host has not identified yet takes the stored values.
  const int b = host.create("QOV.TestRelay.1");
  // With the identifier at 0 the component counts as not identified, and loading may replace the
  // common properties.
  putProperty(host.dispatch(b), dispid::uniqueIdent, Variant::i4(0));
  component(b)->loadProperties(bag);
  EXPECT_EQ(getTextProperty(host.dispatch(b), dispid::Caption), QStringLiteral("Реле.X"));
  EXPECT_EQ(getTextProperty(host.dispatch(b), dispid::sHelpString), QStringLiteral("help"));
  EXPECT_EQ(getIntProperty(host.dispatch(b), dispid::queue), 7);
  EXPECT_EQ(getIntProperty(host.dispatch(b), 2), 5);

  // Once the host set the identifier, the common properties stay as the host set them.
  const int c = host.create("QOV.TestRelay.1");
  // Remembers the default caption, which has to survive the load because this component keeps the
  // identifier given at creation.
  const QString own = getTextProperty(host.dispatch(c), dispid::Caption);
  component(c)->loadProperties(bag);
  EXPECT_EQ(getTextProperty(host.dispatch(c), dispid::Caption), own);
  EXPECT_EQ(getIntProperty(host.dispatch(c), 2), 5);  // the component's own still load

  // Absent keys: defaults where the table has them, unchanged elsewhere.
  component_base::PropertyBag empty;
  // Back to 0 before the second load; with an identifier set, the common properties would be left
  // alone and the defaults could not show.
  putProperty(host.dispatch(b), dispid::uniqueIdent, Variant::i4(0));
  component(b)->loadProperties(empty);
  EXPECT_EQ(getTextProperty(host.dispatch(b), dispid::Caption), QStringLiteral("Реле.X"));
  // The help text has a default, the empty text, and falls back to it. Caption and queue have none
  // and keep Реле.X and 7 from the load before.
  EXPECT_EQ(getTextProperty(host.dispatch(b), dispid::sHelpString), QString());
  EXPECT_EQ(getIntProperty(host.dispatch(b), dispid::queue), 7);
}

// Hostile geometry through the standard members: every value either is refused by the type
// conversion or is kept as written, and what reaches the window and the inner control stays
// inside Qt's size limit, through the size handler, the relayout message and the width toggle.
TEST_F(StandardInterfaceTest, ExtremeGeometryIsKeptOrRefusedAndNeverReachesQtUnbounded) {
  namespace id = automation::dispid;
  // Qt's largest widget size, 16777215. Held in 64 bits so that it can be compared, also negated,
  // without narrowing.
  constexpr std::int64_t kMax = QWIDGETSIZE_MAX;
  constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
  // 2 to the power of 40 fits neither a signed nor an unsigned 32-bit integer, and NaN has no
  // integer value, so both have to fail in the conversion.
  const double huge = std::ldexp(1.0, 40), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    DISPID dispid;
    Variant value;
    HRESULT expected;
  };
  // The Comp and LeftX/LeftY members are signed and keep even the smallest 32-bit integer. Width,
  // Height, Left and Top are unsigned: 0x80000000 is kept, while a negative number such as kIntMin
  // is refused with an overflow.
  const Case cases[] = {
      {id::CompWidth, Variant::i4(kIntMin), S_OK},
      {id::CompWidth, Variant::i4(kIntMax), S_OK},
      {id::CompHeight, Variant::i4(kIntMin), S_OK},
      {id::LeftX, Variant::i4(kIntMin), S_OK},
      {id::LeftY, Variant::i4(kIntMax), S_OK},
      {id::CompWidth, Variant::r8(huge), DISP_E_OVERFLOW},
      {id::CompWidth, Variant::r8(nan), DISP_E_OVERFLOW},
      {id::Width, Variant::ui4(0x80000000u), S_OK},
      {id::Width, Variant::ui4(0xFFFFFFFFu), S_OK},
      {id::Height, Variant::ui4(0x80000000u), S_OK},
      {id::Left, Variant::ui4(0x80000000u), S_OK},
      {id::Top, Variant::ui4(0x7FFFFFFFu), S_OK},
      {id::Left, Variant::i4(kIntMin), DISP_E_OVERFLOW},
      {id::Width, Variant::r8(-huge), DISP_E_OVERFLOW},
      {id::Height, Variant::r8(huge), DISP_E_OVERFLOW},
      {id::Top, Variant::r8(nan), DISP_E_OVERFLOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "dispid " << c.dispid << " value " << c.value.toText().toStdString());
    // The selector's operator twin has an inner control, so the layout runs too.
    const int i = host.create("QOV.Selector.1", true);
    IDispatch* disp = host.dispatch(i);
    Variant before;
    // Read without asking for a fixed type, so that a refused write can be checked against the
    // exact former value.
    ASSERT_EQ(getProperty(disp, c.dispid, VT_VARIANT, before), S_OK);
    EXPECT_EQ(putProperty(disp, c.dispid, c.value), c.expected);
    Variant after;
    ASSERT_EQ(getProperty(disp, c.dispid, VT_VARIANT, after), S_OK);
    // An accepted value has to read back as written, with no clamping. It is compared in 64 bits,
    // which hold both the signed and the unsigned range.
    if (c.expected == S_OK)
      EXPECT_EQ(after.toInt64(), c.value.toInt64());
    else
      EXPECT_EQ(after, before);

    const platform::HWND window = host.window(i);
    // With 0 as last argument this message lays the component out again. Together with the width
    // toggle below it carries the stored extremes to the window.
    platform::sendMessage(window, platform::kMsgContacts, 0, 0);
    platform::sendMessage(window, platform::kMsgWidthToggle, 0, 0);
    const QRect r = platform::windowRect(window);
    // The position is bounded on both sides, since a window may lie left of or above its parent.
    EXPECT_GE(r.left(), -kMax);
    EXPECT_LE(r.left(), kMax);
    EXPECT_GE(r.top(), -kMax);
    EXPECT_LE(r.top(), kMax);
    EXPECT_LE(r.width(), kMax);
    EXPECT_LE(r.height(), kMax);
    host.frame.show();  // the face is made when its page shows
    const QWidget* face = platform::widgetFromHandle(window)->findChild<QDoubleSpinBox*>();
    // Guards the size checks below: without an inner control there would be nothing to measure.
    ASSERT_NE(face, nullptr);
    EXPECT_GE(face->width(), 0);
    EXPECT_LE(face->width(), kMax);
    EXPECT_LE(face->height(), kMax);
    // Hidden again, so that the component of the next case is also created on a page not shown.
    host.frame.hide();
  }

  // A negative width leaves no room for the inner control, instead of wrapping to a huge one.
  host.frame.show();  // made on a shown page, so it has its face
  const int i = host.create("QOV.Selector.1", true);
  host.frame.hide();
  // Taking margins from the smallest 32-bit integer would wrap: -2147483648 less 10 becomes
  // 2147483638. The inner control would then get a huge width.
  ASSERT_EQ(putProperty(host.dispatch(i), id::CompWidth, Variant::i4(kIntMin)), S_OK);
  platform::sendMessage(host.window(i), platform::kMsgContacts, 0, 0);
  ASSERT_NE(platform::widgetFromHandle(host.window(i))->findChild<QDoubleSpinBox*>(), nullptr);
  // The room left is negative, so the width ends at 0.
  EXPECT_EQ(platform::widgetFromHandle(host.window(i))->findChild<QDoubleSpinBox*>()->width(), 0);
}

// One copy of the type information per class, shared by every component of it.
TEST_F(StandardInterfaceTest, ComponentsOfOneClassShareTheirTypeInformation) {
  // One design and one operator twin of the same class, so sharing is checked across the two
  // views.
  const int a = host.create("QOV.TestRelay.1"), b = host.create("QOV.TestRelay.1", true);
  const int other = host.create("QOV.TestBlock.1");
  const TypeInfo* info = host.dispatch(a)->typeInfo();
  ASSERT_NE(info, nullptr);
  // Compares addresses: the twins have to point to one and the same object, not to equal copies.
  EXPECT_EQ(host.dispatch(b)->typeInfo(), info);
  EXPECT_NE(host.dispatch(other)->typeInfo(), info);
  // The component's own members first, then the standard interface.
  ASSERT_FALSE(info->vars.empty());
  // The component's own members have numbers below kFirstStandard, so a smaller number in front
  // shows that they are listed first.
  EXPECT_LT(info->vars.front().dispid, automation::dispid::kFirstStandard);
  // Gives -1 when the name is unknown, so that a failed lookup cannot pass for a valid number.
  auto dispidOf = [&](const QString& name) {
    DISPID d = 0;
    return succeeded(host.dispatch(a)->getIdOfName(name, &d)) ? d : -1;
  };
  // A property and a method of the standard interface are both found by name through the
  // component's own dispatch interface.
  EXPECT_EQ(dispidOf(QStringLiteral("QueOnRun")), automation::dispid::QueOnRun);
  EXPECT_EQ(dispidOf(QStringLiteral("RefreshData")), automation::dispid::RefreshData);
}
