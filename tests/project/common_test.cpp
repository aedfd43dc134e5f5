/*
 * Exercises a session's record table through its public calls: lookups by GUID and window, the
 * running counts, selection, neutralising, and the two rules that recognise a duplicate link. The
 * fixture opens a session of its own, so the tables and drag states reached through the shared
 * functions belong to the running test. Components enter the table through one helper, which
 * appends the row, creates a control under the fixture's window and then files that window as the
 * record's unique id. Link tests append link records directly or go through BeginFileLink followed
 * by FinishFileLink.
 */
#include <gtest/gtest.h>

#include <functional>

#include "automation/controlsite.h"
#include "platform/widgets/window.h"
#include "project/common.h"
#include "project/filelinks.h"
#include "project/linkdragstate.h"
#include "project/links.h"
#include "project/session.h"
#include "support/testmodules.h"

using namespace project;

namespace {

// Dereferenced without a check during static initialisation, so the text must stay a well-formed
// GUID. Controls are created from this class, which is why SetUp registers the test modules first.
const platform::Guid kTestBlock = *platform::Guid::parse(u"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}");

class CommonTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testsupport::registerTestModules()); }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the table is emptied while the
    // parent window still exists.
    common.clear();
    linkDragState() = {};
  }
  // A record with a live test control (or none), as a page view would make it.
  int addComponent(const platform::Guid& guid, bool live = true,
                   const char* progId = "QOV.TestBlock.1") {
    const int index = common.appendRecord(guid, QString::fromLatin1(progId));
    ComponentRecord& r = common.record(index);
    // A record that is not live still gets a site, just one without a window. That differs from a
    // record appended directly, which has no site at all, and the lookups are tested against both.
    r.control = std::make_unique<automation::ControlSite>();
    if (live) {
      automation::ControlCreateParams p;
      p.parent = parent.handle();
      r.control->create(kTestBlock, p);
      // The id goes through the table and not straight into the record, because findRecordByWindow
      // answers by this id.
      common.setUniqueId(index, r.controlWindow());
    }
    return index;
  }
  // Must stay declared before the reference below, which is bound to this session's table during
  // construction.
  ScopedSession session;  // a table of this test's own
  CCommon& common = session.session().common();
  platform::Window parent;
};

}  // namespace

// Five records share the GUID g at indexes 0 to 4, so GUID alone cannot decide: the ProgID must
// match too, the candidate must be live, and a record is not its own twin.
TEST_F(CommonTest, FindTwinSearchesFromTheEndForALiveRecordWithTheSameGuidAndProgId) {
  const platform::Guid g = platform::Guid::create();
  const int op = addComponent(g);
  const int design = addComponent(g);
  const int later = addComponent(g);
  const int other = addComponent(g, true, "QOV.Other.1");
  const int dead = addComponent(g, false);
  // Seen from op (0), the search from the end passes dead (4) and other (3) and stops at later
  // (2). Seen from later itself, it goes on to design (1).
  EXPECT_EQ(common.findTwin(op), later);  // the last match wins
  EXPECT_EQ(common.findTwin(later), design);
  EXPECT_EQ(common.findTwin(other), -1);  // different ProgID
  EXPECT_EQ(common.findTwin(dead), -1);   // no window
  const int lonely = addComponent(platform::Guid::create());
  EXPECT_EQ(common.findTwin(lonely), -1);
  const int box =
      common.appendRecord(platform::Guid::create(), QString::fromLatin1(kGroupBoxProgId));
  EXPECT_EQ(common.findTwin(box), -1);
  // Indexes that name no record are accepted, so the result of a failed lookup can be passed
  // straight in.
  EXPECT_EQ(common.findTwin(-1), -1);
  EXPECT_EQ(common.findTwin(kNoRecord), -1);
}

TEST_F(CommonTest, WindowAndGuidLookupsFollowChanges) {
  const platform::Guid g = platform::Guid::create();
  const int a = addComponent(g);
  const int b = addComponent(g);
  const platform::HWND wa = common.record(a).controlWindow();
  EXPECT_EQ(common.findRecordByWindow(wa), a);
  EXPECT_EQ(common.findRecordByWindow(0x7FFFFFF0), kNoRecord);
  // Two records share g and the lower index is returned, the opposite of findTwin, which prefers
  // the last.
  EXPECT_EQ(common.findRecordByGuid(g), a);
  common.setGuid(a, platform::Guid{});
  EXPECT_EQ(common.findRecordByGuid(g), b);
  // The control and its window still exist here. Clearing the id alone is enough to take the
  // record out of the window lookup.
  common.setUniqueId(a, 0);
  EXPECT_EQ(common.findRecordByWindow(wa), kNoRecord);
  // A record without a control is never found by its handle.
  const int bare = common.appendRecord(platform::Guid::create(), QStringLiteral("QOV.X.1"));
  common.setUniqueId(bare, 0x7FFFFF00);
  EXPECT_EQ(common.findRecordByWindow(0x7FFFFF00), kNoRecord);
}

TEST_F(CommonTest, CountsTellLinksFromEverythingElse) {
  addComponent(platform::Guid::create());
  common.appendRecord(platform::Guid::create(), QString::fromLatin1(kGroupBoxProgId));
  const int link = common.appendLinkRecord(nullptr);
  EXPECT_EQ(common.record(link).sortIndex, link);
  EXPECT_EQ(common.record(link).progId, QString::fromLatin1(kLinkProgId));
  EXPECT_EQ(common.linkCount(), 1);
  // The group box has no control but still counts as a component: the counts split the table into
  // links and the rest, 1 + 2 for its three rows.
  EXPECT_EQ(common.componentCount(), 2);
  EXPECT_EQ(common.currentRecord(), link);
}

// The counts are kept as records change; after every step they must match a scan of the table.
TEST_F(CommonTest, CountsFollowEveryChangeOfTheTable) {
  // Recounts from the isLink flags, independently of the kept counts, so a change that forgets to
  // adjust a count shows up.
  auto scannedLinks = [&] {
    int links = 0;
    for (int i = 0; i < common.recordCount(); ++i) links += common.record(i).isLink;
    return links;
  };
  const int a = addComponent(platform::Guid::create());
  const int first = common.appendLinkRecord(nullptr);
  const int second = common.appendLinkRecord(nullptr);
  addComponent(platform::Guid::create());
  const int last = common.appendLinkRecord(nullptr);
  // The steps run in order on one table, so each expected pair builds on the one before.
  // Neutralising a link keeps its row but clears its link nature, turning 3 and 2 into 2 and 3;
  // repeating it must not count twice. Removing a middle link does the same, while removing the
  // last record drops the row, so 1 and 4 becomes 0 and 4.
  const struct {
    const char* step;
    std::function<void()> change;
    int links, components;
  } steps[] = {
      {"loaded", [] {}, 3, 2},
      {"a component neutralised", [&] { common.neutralise(a); }, 3, 2},
      {"a link neutralised", [&] { common.neutralise(first); }, 2, 3},
      {"the same link neutralised again", [&] { common.neutralise(first); }, 2, 3},
      {"a middle link removed (neutralised)", [&] { common.removeRecord(second); }, 1, 4},
      {"the last link removed", [&] { common.removeRecord(last); }, 0, 4},
      {"a new link", [&] { common.appendLinkRecord(nullptr); }, 1, 4},
      {"an invalid index", [&] { common.removeRecord(99); }, 1, 4},
      {"cleared", [&] { common.clear(); }, 0, 0},
      {"a link after clearing", [&] { common.appendLinkRecord(nullptr); }, 1, 0},
  };
  for (const auto& s : steps) {
    s.change();
    EXPECT_EQ(common.linkCount(), s.links) << s.step;
    EXPECT_EQ(common.linkCount(), scannedLinks()) << s.step;
    EXPECT_EQ(common.componentCount(), s.components) << s.step;
  }
}

TEST_F(CommonTest, FileLinksConnectContactsAndRefuseDuplicates) {
  const int a = addComponent(platform::Guid::create());
  const int b = addComponent(platform::Guid::create());
  auto declare = [&](int record, int number, int side, int type) {
    // Contact numbers start at 1 and slots at 0, so contact 2 sits in slot 1. at() throws if the
    // control brought too few contacts.
    ContactSlot& s = common.record(record).contacts.at(number - 1);
    s.present = 1, s.number = number, s.side = side, s.type = type;
  };
  declare(a, 2, 2, 11);
  declare(b, 1, 1, 14);
  int announced = 0;
  BeginFileLink(session.session(), a, 2);
  const int link = FinishFileLink(session.session(), a, b, 1, [&](int) { ++announced; });
  // Fatal, because the result is used as an index just below.
  ASSERT_GE(link, 0);
  EXPECT_EQ(announced, 1);
  const ComponentRecord& r = common.record(link);
  EXPECT_EQ(r.linkColor, 0x000000u);  // OUT_ALL to IN_STRING takes the string colour
  EXPECT_EQ(r.link.firstSide, 2);
  EXPECT_EQ(r.link.secondSide, 1);
  EXPECT_EQ(r.link.secondHostGuid, common.record(b).guid());
  EXPECT_TRUE(common.record(a).contacts[1].connected);
  EXPECT_TRUE(common.record(b).contacts[0].connected);

  const int before = common.recordCount();
  BeginFileLink(session.session(), a, 2);
  // The same contacts a:2 and b:1 again. A refusal returns -1 and must leave neither a record nor
  // a call of the callback.
  EXPECT_EQ(FinishFileLink(session.session(), a, b, 1, [&](int) { ++announced; }), -1);
  EXPECT_EQ(common.recordCount(), before);  // the duplicate's record is gone again
  EXPECT_EQ(announced, 1);

  // A start that could not be resolved adds no record, and finishing afterwards yields -1 even
  // with an empty callback.
  BeginFileLink(session.session(), kNoRecord, 1);
  EXPECT_EQ(common.recordCount(), before);
  EXPECT_EQ(FinishFileLink(session.session(), a, kNoRecord, 1, nullptr), -1);
}

TEST_F(CommonTest, EachSessionOwnsItsTablesAndTheSharedFunctionsFollowTheCurrentOne) {
  addComponent(platform::Guid::create());
  // Each piece of session state gets a value that differs from its default, so a leak in either
  // direction between the two sessions is visible. The 7 is just a recognisable mark.
  pageTable().emplace_back();
  projectState().modified = true;
  linkDragState().pendingLink = 7;
  libraryDragState().dropping = true;
  {
    ScopedSession second;
    EXPECT_EQ(&CCommon::instance(), &second.session().common());
    EXPECT_EQ(CCommon::instance().recordCount(), 0);
    EXPECT_TRUE(pageTable().empty());
    EXPECT_FALSE(projectState().modified);
    EXPECT_EQ(linkDragState().pendingLink, -1);
    EXPECT_FALSE(libraryDragState().dropping);
    // Were the tables shared, this row would make the outer count 2 instead of 1.
    CCommon::instance().appendRecord(platform::Guid::create(), QStringLiteral("QOV.X.1"));
  }
  // The outer session is current again, untouched by what the inner one held.
  EXPECT_EQ(&CCommon::instance(), &common);
  EXPECT_EQ(common.recordCount(), 1);
  EXPECT_EQ(pageTable().size(), 1u);
  EXPECT_TRUE(projectState().modified);
  EXPECT_EQ(linkDragState().pendingLink, 7);
  EXPECT_TRUE(libraryDragState().dropping);
}

TEST_F(CommonTest, NeutralisingKeepsTheIndexAndTakesTheRecordOutOfEveryLookup) {
  const platform::Guid g = platform::Guid::create();
  const int a = addComponent(g);
  const int b = addComponent(platform::Guid::create());
  // Read before neutralising, since the control that knows its window is gone afterwards.
  const platform::HWND window = common.record(a).controlWindow();
  common.select(a);
  common.neutralise(a);
  EXPECT_EQ(common.recordCount(), 2);
  const ComponentRecord& r = common.record(a);
  EXPECT_FALSE(r.control);
  EXPECT_TRUE(r.guid().isNull());
  EXPECT_EQ(r.uniqueId(), 0u);
  EXPECT_EQ(common.findRecordByGuid(g), -1);
  EXPECT_EQ(common.findRecordByWindow(window), kNoRecord);
  EXPECT_TRUE(common.record(b).hasLiveControl());  // the others stay as they are
  // Removing a record that is not the last neutralises it the same way.
  const platform::Guid h = common.record(b).guid();
  // Gives b a successor. As the last record, b would be dropped from the table instead of
  // neutralised, and the count would not stay at 3.
  addComponent(platform::Guid::create());
  common.removeRecord(b);
  EXPECT_EQ(common.recordCount(), 3);
  EXPECT_EQ(common.findRecordByGuid(h), -1);
  EXPECT_FALSE(common.record(b).control);
}

TEST_F(CommonTest, SelectAddsAndSelectOnlyReplacesTheSelection) {
  const int a = addComponent(platform::Guid::create());
  const int b = addComponent(platform::Guid::create());
  common.select(a);
  common.select(b);
  common.select(kNoRecord);  // ignored
  EXPECT_EQ(common.selection(), (std::vector<int>{a, b}));
  common.selectOnly(b);
  EXPECT_EQ(common.selection(), std::vector<int>{b});
  // Selection is held both as an ordered list and as a flag in each record, and selectOnly has to
  // keep the two in step.
  EXPECT_FALSE(common.record(a).selected);
  EXPECT_TRUE(common.record(b).selected);
}

// The mouse refuses a link between the same windows and contacts, files one between the same
// hosts and contacts: each rule sees only its own kind of sameness.
TEST_F(CommonTest, TheTwoDuplicateRulesCompareWindowsOrHosts) {
  const int a = addComponent(platform::Guid::create());
  const int b = addComponent(platform::Guid::create());
  const int existing = common.appendLinkRecord(nullptr);
  // This reference is used again after the next append, so the test relies on records staying in
  // place when the table grows.
  LinkData& l = common.record(existing).link;
  l.firstContNum = 2, l.secondContNum = 1;
  const int pending = common.appendLinkRecord(nullptr);
  // The new link's first window is kept in its own record, while the second comes with the
  // completion.
  common.record(pending).link.firstWindow = 0x7FFFF001;
  LinkCompletion c;
  c.link = pending, c.first = a, c.second = b, c.firstContact = 2, c.secondContact = 1;
  c.secondWindow = 0x7FFFF002;
  const struct {
    bool sameWindows, sameHosts;
  } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
  for (const auto& k : cases) {
    l.firstWindow = k.sameWindows ? 0x7FFFF001 : 0x7FFFF00A;
    l.secondWindow = k.sameWindows ? 0x7FFFF002 : 0x7FFFF00B;
    // Only the first host varies, so one differing end is enough to make the hosts differ. A fresh
    // GUID cannot match a's.
    l.firstHostGuid = k.sameHosts ? common.record(a).guid() : platform::Guid::create();
    l.secondHostGuid = common.record(b).guid();
    // The ends were written directly into the record, so the table is told of them before it is
    // asked about duplicates.
    common.noteLinkEnds(existing);
    EXPECT_EQ(IsDuplicateLink(common, c, DuplicateRule::SameWindows), k.sameWindows);
    EXPECT_EQ(IsDuplicateLink(common, c, DuplicateRule::SameHosts), k.sameHosts);
  }
  // A different contact is never the same link.
  c.secondContact = 3;
  EXPECT_FALSE(IsDuplicateLink(common, c, DuplicateRule::SameWindows));
  EXPECT_FALSE(IsDuplicateLink(common, c, DuplicateRule::SameHosts));
}
