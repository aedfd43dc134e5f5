/*
 * Checks how linked components hand values from contact to contact. Each test creates components
 * in the host by ProgID, links them by index, then sends a value through the component object or
 * calls its dispatch interface. Results are read back from counters that the relay exposes as
 * properties and from events that the host recorded. Links come before the send, because delivery
 * follows the link records made when a link is announced. The later tests cover the limits:
 * removed links, destroyed partners, loops, dense nets and long chains.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "automation/standarddispids.h"
#include "bushost.h"
#include "component_base/qovbasicole.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "support/testmodules.h"

using namespace automation;
using testsupport::BusHost;

namespace {

// Read by number in these tests: property 2 counts deliveries, 3 holds the last value, 4 its text
// and 5 its type. Writing true to 1 makes it pass on what it receives, and 6 switches script
// support.
constexpr const char* kRelay = "QOV.TestRelay.1";
// Its property 1 is a real that it gives as an answer when a partner at contact 1 asks for a
// value.
constexpr const char* kSelector = "QOV.Selector.1";

class BusTest : public ::testing::Test {
 protected:
  // Components are created by ProgID, so their modules have to be registered first. A failed
  // assertion here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  // The count grows over the life of the component, so a test that sends several times compares
  // running totals.
  int received(int i) { return getIntProperty(host.dispatch(i), 2); }
  // A real arrives as its bit pattern in an integer, so tests of reals compare this with
  // bitsFromFloat and not with the number itself.
  int lastValue(int i) { return getIntProperty(host.dispatch(i), 3); }
  // A value sent from contact `contact` of component i, as its own code would send it.
  void send(int i, int contact, const QString& text, int value, int type) {
    // The window handle leads to its message target, and the cast gives null when that target is
    // not built on the base.
    auto* c =
        dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(host.window(i)));
    // Leaves only this helper when it fails; the calling test goes on.
    ASSERT_NE(c, nullptr);
    c->SendContactValue(contact, text, value, type);
  }
  // Null for a component not built on the base, such as the test block. Callers use the result
  // unchecked, so the index has to be that of a relay or selector.
  component_base::CQovBasicOle* component(int i) {
    return dynamic_cast<component_base::CQovBasicOle*>(platform::targetFromHandle(host.window(i)));
  }
  BusHost host;
};

}  // namespace

// A link from contact 2 of a to contact 1 of b is announced at both ends. Each end asks the host
// for the other's dispatch interface through event 109 and stores a link record as seen from its
// own side.
TEST_F(BusTest, AnnouncementAsksTheHostForThePartnerAndMarksTheContact) {
  const int a = host.create(kRelay), b = host.create(kRelay);
  // Drops whatever creation recorded, so the events counted below come from the link alone.
  host.clearEvents();
  host.link(a, 2, b, 1);
  const auto asks = host.eventsOf(109);
  ASSERT_EQ(asks.size(), 2u);
  EXPECT_EQ(asks[0].args[0].toInt(), static_cast<int>(host.window(b)));
  const auto& links = component(a)->partnerLinks();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].partnerWindow, host.window(b));
  EXPECT_EQ(links[0].partnerDispatch, host.dispatch(b));
  EXPECT_EQ(links[0].ownContact, 2);
  EXPECT_EQ(links[0].partnerContact, 1);
  // Contact numbers start at 1 and the vector at 0, so contact 2 is element 1.
  EXPECT_TRUE(component(a)->contacts()[1].connected);
  EXPECT_FALSE(component(a)->contacts()[0].connected);
  EXPECT_FALSE(component(a)->contacts()[1].crossesFrames);  // both live in one frame
  ASSERT_EQ(component(a)->scriptObjects().size(), 1u);
  EXPECT_EQ(component(a)->scriptObjects()[0].window, host.window(b));
}

TEST_F(BusTest, WithScriptSupportPartnersAreNamedByTheirCaptionsAndViews) {
  const int a = host.create(kRelay), same = host.create(kRelay), other = host.create(kRelay, true);
  // Only a gets script support, which is why only its list of partners carries names.
  ASSERT_EQ(putProperty(host.dispatch(a), 6, Variant::boolean(true)), S_OK);
  ASSERT_EQ(
      putProperty(host.dispatch(same), dispid::Caption, Variant::text(QStringLiteral("Частота"))),
      S_OK);
  ASSERT_EQ(
      putProperty(host.dispatch(other), dispid::Caption, Variant::text(QStringLiteral("ток 1"))),
      S_OK);
  // Captions and script support are set before this point, because the name is made when the link
  // is announced: the caption in Latin letters, then _D for a partner in the same view or _L for
  // one in another. So "ток 1" becomes tok_1 and then tok_1_L.
  host.link(a, 2, same, 1);
  host.link(a, 2, other, 1);
  const auto& objects = component(a)->scriptObjects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].name, QStringLiteral("chastota_D"));  // in the same view
  EXPECT_EQ(objects[1].name, QStringLiteral("tok_1_L"));     // in another one
  EXPECT_EQ(objects[1].dispatch, host.dispatch(other));
  // Without script support the partner has no name.
  ASSERT_EQ(component(same)->scriptObjects().size(), 1u);
  EXPECT_TRUE(component(same)->scriptObjects()[0].name.isEmpty());
}

TEST_F(BusTest, ALinkWithoutADispatchInterfaceIsKeptButNeverUsed) {
  const int a = host.create(kRelay), b = host.create(kRelay);
  // Has to be set before linking, since the partner's dispatch interface is asked for during the
  // announcement.
  host.answerPartners = false;
  host.link(a, 2, b, 1);
  ASSERT_EQ(component(a)->partnerLinks().size(), 1u);
  EXPECT_EQ(component(a)->partnerLinks()[0].partnerDispatch, nullptr);
  EXPECT_TRUE(component(a)->scriptObjects().empty());
  // The record for contact 2 exists but holds a null dispatch, so the send passes over it and b
  // counts nothing.
  send(a, 2, {}, 5, 0);
  EXPECT_EQ(received(b), 0);
}

// A partner of the base is called directly, any other dispatch interface through Invoke; both get
// the same arguments.
TEST_F(BusTest, PartnersOfTheBaseAndOtherControlsReceiveTheSameDelivery) {
  const int src = host.create(kRelay), relay = host.create(kRelay);
  const int block = host.create("QOV.TestBlock.1");
  putProperty(host.dispatch(block), 10, Variant::boolean(true));  // clear the block's call log
  host.link(src, 2, relay, 1);
  host.link(src, 2, block, 3);
  ASSERT_EQ(component(src)->partnerLinks().size(), 2u);
  EXPECT_EQ(component(src)->partnerLinks()[0].partnerComponent, component(relay));
  // A null here marks a partner that is reached through its dispatch interface.
  EXPECT_EQ(component(src)->partnerLinks()[1].partnerComponent, nullptr);
  send(src, 2, QStringLiteral("U1"), -7, 0);
  EXPECT_EQ(received(relay), 1);
  EXPECT_EQ(lastValue(relay), -7);
  EXPECT_EQ(getTextProperty(host.dispatch(relay), 4), QStringLiteral("U1"));
  // The block logs the call as text: contact 3, text U1, value -7, type 0. The contact is the
  // receiver's own, not contact 2 from which the value left.
  EXPECT_EQ(getTextProperty(host.dispatch(block), 8), QStringLiteral("RefreshData 3 U1 -7 0"));
}

TEST_F(BusTest, DeliveryReachesEveryLinkAtTheContactOnly) {
  const int src = host.create(kRelay), x = host.create(kRelay), y = host.create(kRelay),
            z = host.create(kRelay);
  host.link(src, 2, x, 1);
  host.link(src, 2, x, 1);  // the same two contacts twice: two deliveries
  host.link(src, 2, y, 1);
  host.link(src, 1, z, 1);  // another contact of the source
  // Contact 2 has three records, two to x and one to y, so x counts 2 and y counts 1. The record
  // to z belongs to contact 1 and is not touched.
  send(src, 2, QStringLiteral("U1"), 42, 0);
  EXPECT_EQ(received(x), 2);
  EXPECT_EQ(received(y), 1);
  EXPECT_EQ(received(z), 0);
  EXPECT_EQ(lastValue(y), 42);
  EXPECT_EQ(getTextProperty(host.dispatch(y), 4), QStringLiteral("U1"));
}

TEST_F(BusTest, WatchModeMirrorsValuesToTheHost) {
  const int a = host.create(kRelay), b = host.create(kRelay);
  host.link(a, 2, b, 1);
  send(a, 2, QStringLiteral("t"), 7, 0);
  EXPECT_TRUE(host.eventsOf(162).empty());  // watch is off
  // The last argument, 1, turns watch mode on. From here each mirrored value goes to the host as
  // 162 for an integer, 161 for a real, 163 for a text and 164 for an array.
  platform::sendMessage(host.window(a), platform::kMsgWatch, 0, 1);
  host.clearEvents();
  send(a, 2, {}, 7, 0);
  send(a, 2, {}, component_base::bitsFromFloat(2.5f), 1);
  send(a, 2, {}, component_base::bitsFromFloat(1.5f), 8);
  send(a, 2, QStringLiteral("text"), 0, 4);
  send(a, 2, QString(), 0, 5);  // an empty text is delivered but not mirrored
  send(a, 2, {}, 9, 2);         // types the base does not encode are not mirrored
  // Of the six sends above, type 0 gives the one integer, types 1 and 8 the two reals and type 4
  // the one text; types 5 and 2 leave no event.
  const auto ints = host.eventsOf(162), reals = host.eventsOf(161), texts = host.eventsOf(163);
  ASSERT_EQ(ints.size(), 1u);
  // A mirrored event names the view the component lives in, then the sending contact, then the
  // value.
  EXPECT_EQ(ints[0].args[0].toInt(), static_cast<int>(host.designView->handle()));
  EXPECT_EQ(ints[0].args[1].toInt(), 2);
  EXPECT_EQ(ints[0].args[2].toInt(), 7);
  ASSERT_EQ(reals.size(), 2u);
  EXPECT_FLOAT_EQ(static_cast<float>(reals[0].args[2].toDouble()), 2.5f);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].args[2].toText(), QStringLiteral("text"));
  // One send before watch mode and six after it make 7: mirroring does not decide what partners
  // receive.
  EXPECT_EQ(received(b), 7);  // the first value, before watch mode, too

  // Arrays: count + 1, capped.
  invokeMethod(host.dispatch(a), dispid::RefreshData2,
               {Variant::i4(0), Variant::i4(1), Variant::text({}), Variant::i4(1234),
                Variant::i4(600000), Variant::i4(101)});
  // The same call with type 104 adds no event; its count of 9 would have shown up as 10.
  invokeMethod(host.dispatch(a), dispid::RefreshData2,
               {Variant::i4(0), Variant::i4(1), Variant::text({}), Variant::i4(1234),
                Variant::i4(9), Variant::i4(104)});
  const auto arrays = host.eventsOf(164);
  ASSERT_EQ(arrays.size(), 1u);
  // 600000 + 1 is 600001, which is above the cap, so 500000 is reported.
  EXPECT_EQ(arrays[0].args[2].toInt(), 500000);
  EXPECT_EQ(arrays[0].args[3].toInt(), 1234);
}

TEST_F(BusTest, GetUncertainDataAnswersEveryPartnerAtTheContact) {
  const int sel = host.create(kSelector), i1 = host.create(kRelay), i2 = host.create(kRelay);
  // Written while nothing is linked, so the deliveries counted below can come only from the
  // request.
  putProperty(host.dispatch(sel), 1, Variant::r4(3.25f));
  host.link(sel, 1, i1, 1);
  host.link(sel, 1, i2, 1);
  // The asker names its own input; the selector answers by sending from its contact, which is why
  // i2 receives the value without having asked.
  component(i1)->RequestPartnerValue(1, 0);
  EXPECT_EQ(received(i1), 1);
  EXPECT_EQ(received(i2), 1);  // the answer goes to all partners at the contact
  EXPECT_EQ(lastValue(i2), component_base::bitsFromFloat(3.25f));
  EXPECT_EQ(getIntProperty(host.dispatch(i2), 5), 1);  // as a real

  // A contact without a stored value answers nothing.
  const int silent = host.create(kRelay), asker = host.create(kRelay);
  host.link(silent, 2, asker, 1);
  invokeMethod(host.dispatch(silent), dispid::GetUncertainData,
               {Variant::i4(0), Variant::i4(1), Variant::i4(2)});
  EXPECT_EQ(received(asker), 0);
}

TEST_F(BusTest, PostRunFromScadaFillsInputsStillWithoutAValue) {
  const int sel = host.create(kSelector), relay = host.create(kRelay),
            sel2 = host.create(kSelector);
  // Written before the link exists, so the relay cannot get 8.0 from this write and has to obtain
  // it by asking.
  putProperty(host.dispatch(sel), 1, Variant::r4(8.0f));
  host.link(sel, 1, relay, 1);
  host.link(sel2, 1, relay, 3);  // a MANAGE input is never requested
  host.setRunning(true);
  invokeMethod(host.dispatch(relay), dispid::PostRunFromScada, {Variant::i4(0)});
  // One delivery although two selectors are linked: only input 1 was asked for.
  EXPECT_EQ(received(relay), 1);
  EXPECT_EQ(lastValue(relay), component_base::bitsFromFloat(8.0f));
  // The input holds a value now: a second start pass asks nothing.
  invokeMethod(host.dispatch(relay), dispid::PostRunFromScada, {Variant::i4(0)});
  EXPECT_EQ(received(relay), 1);
}

TEST_F(BusTest, LinkRemovalClearsConnectedForEveryRemovedRecord) {
  const int a = host.create(kRelay), b = host.create(kRelay), c = host.create(kRelay);
  host.link(a, 2, b, 1);
  host.link(a, 2, c, 1);
  ASSERT_EQ(component(a)->partnerLinks().size(), 2u);
  // Names the partner's window and the contact of a at which the link ends, so the record to c at
  // the same contact does not match and stays.
  platform::sendMessage(host.window(a), platform::kMsgLinkRemoved, host.window(b), 2);
  ASSERT_EQ(component(a)->partnerLinks().size(), 1u);
  EXPECT_EQ(component(a)->partnerLinks()[0].partnerWindow, host.window(c));
  EXPECT_FALSE(component(a)->contacts()[1].connected);  // although the link to c remains
  ASSERT_EQ(component(a)->scriptObjects().size(), 1u);
  EXPECT_EQ(component(a)->scriptObjects()[0].window, host.window(c));
  // Delivery goes by the link records and not by the connected flag, so c is still reached
  // although the flag is off.
  send(a, 2, {}, 1, 0);
  EXPECT_EQ(received(b), 0);
  EXPECT_EQ(received(c), 1);
}

TEST_F(BusTest, ADestroyedPartnerIsSkipped) {
  const int a = host.create(kRelay), b = host.create(kRelay), c = host.create(kRelay);
  host.link(a, 2, b, 1);
  host.link(a, 2, c, 1);
  // The host sends no removal message here, so a keeps a record of a window that is gone. It
  // stands before the record of c, and the send has to get past it.
  host.site(b).destroy();
  send(a, 2, {}, 1, 0);
  EXPECT_EQ(received(c), 1);
  EXPECT_EQ(component(a)->partnerLinks().size(), 2u);  // the link stays until the host removes it
}

TEST_F(BusTest, AValueNeverReentersAComponentItCameThroughAndTheCutIsToldOncePerRun) {
  // Relays standing for components and their twins (a link ends at both twins of a component);
  // the source s feeds relay 0. Each case gives the links (from output 2 to input 1) and what each
  // relay receives of one value.
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> links;
    // Traced for the last case: relay 0 sends to 2 and 3. The branch 0, 2, 1, 3 and the branch 0,
    // 3, 1, 2 each end where the next link would lead back to a relay already passed. Relay 0
    // therefore receives once, from the source, and the others once per branch, which gives {1, 2,
    // 2, 2}.
    std::vector<int> received;
  } cases[] = {
      {"output to its own input", {{0, 0}}, {1}},
      {"two components in a ring", {{0, 1}, {1, 0}}, {1, 1}},
      {"a self-loop at both twins", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {1, 1}},
      {"two components at both twins",
       {{0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {3, 0}, {3, 1}},
       {1, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int source = host.create(kRelay);
    std::vector<int> relays;
    for (std::size_t i = 0; i < c.received.size(); ++i) {
      relays.push_back(host.create(kRelay));
      putProperty(host.dispatch(relays.back()), 1, Variant::boolean(true));
      // Puts the relay into a run, since the cut is reported once per run.
      platform::sendMessage(host.window(relays.back()), platform::kMsgRunState, 1, 0);
    }
    host.link(source, 2, relays[0], 1);
    for (const auto& [from, to] : c.links)
      host.link(relays[static_cast<size_t>(from)], 2, relays[static_cast<size_t>(to)], 1);
    // The host is shared by the cases, so the 112 events of the case before have to go or they
    // would be counted again here.
    host.clearEvents();
    for (int value = 1; value <= 3; ++value) {
      send(source, 2, {}, value, 0);  // went round for ever, doubling with each round
      for (std::size_t i = 0; i < relays.size(); ++i)
        EXPECT_EQ(received(relays[i]), value * c.received[i])
            << "relay " << i << " value " << value;
    }
    // The loop goes on with each value; the container hears of the cut once.
    const auto cuts = host.eventsOf(112);
    // Three values were cut, yet one event is recorded.
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_TRUE(cuts[0].args[0].toText().startsWith(QStringLiteral("цикл связей прерван")))
        << cuts[0].args[0].toText().toStdString();
    // The next run tells it again.
    platform::sendMessage(host.window(relays[0]), platform::kMsgRunState, 1, 0);
    send(source, 2, {}, 4, 0);
    // Starting a new run at relay 0 alone is enough for one more report, so there are two in all.
    EXPECT_EQ(host.eventsOf(112).size(), 2u);
  }
}

TEST_F(BusTest, ADenseNetOfForwardersEndsWithinTheBudgetOfOneValue) {
  // Every relay feeds every other: the chains that repeat no component number 11! for 12 relays.
  constexpr int kRelays = 12;
  std::vector<int> relays;
  for (int i = 0; i < kRelays; ++i) {
    relays.push_back(host.create(kRelay));
    putProperty(host.dispatch(relays.back()), 1, Variant::boolean(true));
  }
  for (int from : relays)
    for (int to : relays)
      if (from != to) host.link(from, 2, to, 1);
  // From relay 0 the other 11 can follow in any order, 39916800 full chains, so avoiding repeats
  // does not keep the work small; a budget for the whole value does.
  send(relays[0], 2, {}, 1, 0);
  std::int64_t total = 0;
  for (int r : relays) total += received(r);
  // More deliveries than relays shows that the value really spread before the budget ended it.
  EXPECT_GT(total, kRelays);
  EXPECT_LE(total, component_base::kMaxChainDeliveries);
}

TEST_F(BusTest, AChainOfDistinctComponentsEndsAtTheDepthBound) {
  std::vector<int> relays;
  for (int i = 0; i < component_base::kMaxDeliveryDepth + 10; ++i) {
    relays.push_back(host.create(kRelay));
    putProperty(host.dispatch(relays.back()), 1, Variant::boolean(true));
    if (i > 0) host.link(relays[static_cast<size_t>(i - 1)], 2, relays.back(), 1);
  }
  // The first relay only sends. Without a bound the other kMaxDeliveryDepth + 9 would each receive
  // once; with it the chain stops after kMaxDeliveryDepth deliveries.
  send(relays[0], 2, {}, 1, 0);
  int reached = 0;
  for (int r : relays) reached += received(r);
  EXPECT_EQ(reached, component_base::kMaxDeliveryDepth);
}

TEST_F(BusTest, AClosingComponentTellsEachPartnerOncePerDeclaredContact) {
  // A bare message target with a handle of its own, enough to stand in for a partner window and
  // count the closing messages.
  struct Counter : platform::MessageTarget {
    int closings = 0;
    platform::LRESULT windowProc(platform::UINT m, platform::WPARAM, platform::LPARAM) override {
      closings += m == platform::kMsgPartnerClosing;
      return 0;
    }
  } partner;
  const int a = host.create(kRelay);
  // Called directly because the partner is not a component of the host and has no index for
  // host.link. The arguments are own window, own contact, partner window and partner contact.
  invokeMethod(host.dispatch(a), dispid::connectionInfo,
               {Variant::i4(static_cast<int>(host.window(a))), Variant::i4(2),
                Variant::i4(static_cast<int>(partner.handle())), Variant::i4(1)});
  host.site(a).destroy();
  // Lets messages still waiting in the queue arrive before they are counted.
  QCoreApplication::processEvents();
  // There is a single link, at contact 2, but the notices go out per declared contact and not per
  // link.
  EXPECT_EQ(partner.closings, 3);  // the relay declares three contacts
}
