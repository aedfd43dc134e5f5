/*
 * Checks the scene index against a plain walk over the record table: an answer may hold more than
 * the walk finds, but must not miss a record, repeat one or leave table order. The fixture fills
 * the table through block() and link(), answer() updates the index before querying it, and
 * expectAnswersCover() compares the result with inSight() over many views. Some tests also count
 * answers or rebuilds, because answering everything or rebuilding each time would pass that
 * comparison too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "project/common.h"
#include "project/session.h"
#include "support/nullpageview.h"
#include "views/render/geometry/sceneindex.h"

using namespace render;
using project::CCommon;
using project::IntRect;

namespace {

// Records as the views make them, without controls: the index reads only kinds, hosts, places
// and link ends.
class SceneIndexTest : public ::testing::Test {
 protected:
  // Returns the table index, which link() takes as an end. Slot 0 gets a contact halfway down the
  // right edge, slot 1 one halfway down the left: for {0, 0, 62, 52} at (62, 26) and (0, 26).
  int block(IntRect r, project::PageView* host = nullptr, bool operatorTwin = false) {
    const int i = common.appendRecord(platform::Guid::create(), QStringLiteral("QOV.TestBlock.1"));
    common.record(i).hostView = host ? host : &view;
    common.record(i).isOperatorView = operatorTwin ? 1 : 0;
    common.record(i).rect = r;
    common.setSavedRect(i, r);
    auto& out = common.record(i).contacts.at(0);
    out.present = 1, out.side = 2, out.xFraction = 1, out.yFraction = 0.5f;
    auto& in = common.record(i).contacts.at(1);
    in.present = 1, in.side = 1, in.xFraction = 0, in.yFraction = 0.5f;
    return i;
  }
  int link(int a, int b, project::PageView* host = nullptr) {
    const int l = common.appendLinkRecord(host ? host : &view);
    auto& d = common.record(l).link;
    d.firstRecord = a, d.firstContNum = 1, d.secondRecord = b, d.secondContNum = 2;
    d.firstSide = 2;
    // A link between pages shows flags at its ends instead of a curve, so samePage is cleared when
    // the hosts differ. The indices are tested first because the comparison reads both records.
    if (common.isValidIndex(a) && common.isValidIndex(b) &&
        common.record(a).hostView != common.record(b).hostView)
      d.samePage = 0;
    return l;
  }

  // What a frame at this view may draw, by a walk over the whole table: the view's design records
  // whose rectangle is in sight, the links whose curve or flags can reach into it.
  std::vector<int> inSight(const ViewTransform& v) const {
    std::vector<int> out;
    const WorldRect seen = v.visibleRect();
    const float reach = std::max(linkReach(v.zoom), 2 / v.zoom);
    for (int i = 0; i < common.recordCount(); ++i) {
      const auto& r = common.record(i);
      if (r.isLink) {
        const auto& d = r.link;
        if (!common.isValidIndex(d.firstRecord) || !common.isValidIndex(d.secondRecord)) continue;
        const auto& a = common.record(d.firstRecord);
        const auto& b = common.record(d.secondRecord);
        const PointF p = linkEndPoint(a, d.firstContNum), q = linkEndPoint(b, d.secondContNum);
        // A curve belongs to the link's own host page, a flag to the page of the block at that
        // end. A link hosted by otherView can therefore still be in sight here, like the last one
        // buildMixedPage() makes.
        const bool curve =
            d.samePage && r.hostView == &view && linkCurveReach(p, q).grown(reach).touches(seen);
        const bool flags =
            !d.samePage && ((a.hostView == &view && pageFlagBounds(p).grown(reach).touches(seen)) ||
                            (b.hostView == &view && pageFlagBounds(q).grown(reach).touches(seen)));
        if (curve || flags) out.push_back(i);
        continue;
      }
      const IntRect& s = r.savedRect();
      if (r.hostView == &view && !r.isOperatorView &&
          isVisible(v, s.left, s.top, s.width(), s.height()))
        out.push_back(i);
    }
    return out;
  }
  std::vector<int> answer(const ViewTransform& v) {
    index.update(common);
    std::vector<int> out;
    // One unit wider than the reach inSight() uses, so that a borderline record is not lost to
    // rounding.
    index.query(v.visibleRect().grown(std::max(linkReach(v.zoom), 2 / v.zoom) + 1), out);
    return out;
  }
  // Every record a full walk finds in sight is answered, in table order, once.
  void expectAnswersCover(const char* what) {
    const float zooms[] = {0.0625f, 0.25f, 1, 5};
    // Pans are in pixels, so the view's centre in the world is pan / zoom with y negated: 3000 on
    // both axes at zoom 0.25 looks at (12000, -12000), at zoom 5 at (600, -600). That makes 4 × 7
    // × 7 = 196 views.
    const float pans[] = {-9000, -2500, -400, 0, 350, 3000, 20000};
    for (const float zoom : zooms)
      for (const float px : pans)
        for (const float py : pans) {
          const ViewTransform v{zoom, px, py, 1200, 800};
          const std::vector<int> got = answer(v);
          ASSERT_TRUE(std::is_sorted(got.begin(), got.end())) << what;
          // In a sorted list duplicates are neighbours, and the binary search below needs the
          // order too. A failed ASSERT leaves this helper but not the calling test.
          ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << what;
          for (const int i : inSight(v))
            ASSERT_TRUE(std::binary_search(got.begin(), got.end(), i))
                << what << ": record " << i << " at zoom " << zoom << " pan " << px << ", " << py;
        }
  }

  // A page of rows of linked blocks, with what else a table holds: operator twins and another
  // page's blocks at the same places, links to the other page, hostile geometry.
  void buildMixedPage() {
    std::vector<int> blocks;
    for (int row = 0; row < 12; ++row)
      for (int col = 0; col < 12; ++col) {
        const int left = col * 700 - 4000, top = row * 600 - 3500;
        blocks.push_back(block({left, top, left + 62, top + 52}));
        block({left, top, left + 80, top + 40}, &view, true);
        block({left, top, left + 62, top + 52}, &otherView);
      }
    // The list holds only the first block of each three, so the chain joins this page's design
    // records. At the end of a row it runs back from column 11 to column 0, 7700 units to the
    // left.
    for (size_t k = 0; k + 1 < blocks.size(); ++k) link(blocks[k], blocks[k + 1]);
    link(blocks.front(), blocks.back());  // across the whole page
    const int far = block({-2147483647, 2147483000, 2147483647, -2147483647});
    const int reversed = block({500, 500, 300, 300});  // a negative size
    link(far, reversed);
    const int elsewhere = block({100, 100, 162, 152}, &otherView);
    link(blocks[5], elsewhere);  // between the pages: a flag at each end
    link(elsewhere, blocks[40], &otherView);
  }

  // The order of these members matters: common refers into session, and index is given the address
  // of view, so both must be constructed before their users and destroyed after them.
  project::ScopedSession session;
  CCommon& common = session.session().common();
  testsupport::NullPageView view, otherView;
  SceneIndex index{&view};
};

}  // namespace

TEST_F(SceneIndexTest, AnswersEverythingAWalkFindsInSightAndLittleElse) {
  buildMixedPage();
  const int box = common.appendRecord(platform::Guid::create(), QStringLiteral("GroupBox"));
  common.record(box).hostView = &view;
  common.setSavedRect(box, {-600, -400, 600, 400});
  expectAnswersCover("mixed page");
  // The point of it: a view of one corner at zoom 1 answers a few dozen of the 600 records,
  // and one beyond every component nothing at all.
  EXPECT_LT(answer({1, -3000, 2500, 1200, 800}).size(), 60u);
  EXPECT_TRUE(answer({1, 60000, 0, 1200, 800}).empty());
}

TEST_F(SceneIndexTest, FollowsEveryChangeOfTheTable) {
  std::vector<int> blocks;
  for (int k = 0; k < 40; ++k)
    blocks.push_back(
        block({k * 300 - 6000, (k % 7) * 400 - 1400, k * 300 - 5938, (k % 7) * 400 - 1348}));
  for (int k = 0; k + 1 < 40; ++k) link(blocks[k], blocks[k + 1]);
  expectAnswersCover("built");
  const struct {
    const char* what;
    bool rebuilds;  // a drag is followed without rebuilding
    std::function<void()> edit;
  } edits[] = {
      {"a block moved far", false,
       [&] {
         common.setSavedRect(blocks[3], {9000, 9000, 9062, 9052});
       }},
      {"a drag over many steps", false,
       [&] {
         // 50 steps of 4 blocks are 200 moves between two updates, still few enough to be followed
         // without a rebuild.
         for (int step = 0; step < 50; ++step)
           for (int k = 10; k < 14; ++k)
             common.setSavedRect(blocks[k], {step * 40, k * 60, step * 40 + 62, k * 60 + 52});
       }},
      {"so many moves that the log starts over", true,
       [&] {
         // 40 × 120 = 4800 moves before the next update, more than the log holds, so the index has
         // to rebuild.
         for (int k = 0; k < 40; ++k)
           for (int n = 0; n < 120; ++n)
             common.setSavedRect(blocks[k],
                                 {n * 10 - k * 100, k * 20, n * 10 - k * 100 + 62, k * 20 + 52});
       }},
      {"a block added", true,
       [&] {
         blocks.push_back(block({-30, -30, 32, 22}));
       }},
      {"a link added, its ends set afterwards", true, [&] { link(blocks.back(), blocks[0]); }},
      {"a link being drawn", true,
       [&] {
         const int l = link(blocks[7], blocks[7]);
         common.record(l).link.beingDrawn = 1;
       }},
      {"the last record removed", true, [&] { common.removeRecord(common.recordCount() - 1); }},
      {"a block neutralised", true, [&] { common.neutralise(blocks[20]); }},
      {"ends of a link set again", true,
       [&] {
         // The link being drawn was removed above, so the last record is again the link from the
         // added block to blocks[0]. Its end is written directly, and noteLinkEnds() reports that
         // to the table.
         const int l = common.recordCount() - 1;
         common.record(l).link.secondRecord = blocks[30];
         common.noteLinkEnds(l);
       }},
      {"a contact moved", true,
       [&] {
         common.record(blocks[1]).contacts.at(0).xFraction = 40;
         common.noteLayoutChange();
       }},
      {"the table emptied and filled again", true,
       [&] {
         common.clear();
         blocks.clear();
         for (int k = 0; k < 40; ++k)
           blocks.push_back(block({k * 20, k * 20, k * 20 + 62, k * 20 + 52}));
         for (int k = 0; k + 1 < 40; ++k) link(blocks[k], blocks[k + 1]);
       }},
  };
  for (const auto& e : edits) {
    // The edits build on one another, so their order matters. The count is read after the previous
    // comparison has updated the index, so a rise comes from this edit alone.
    const int before = index.rebuilds();
    e.edit();
    expectAnswersCover(e.what);
    EXPECT_EQ(index.rebuilds() > before, e.rebuilds) << e.what;
  }
}

TEST_F(SceneIndexTest, AnotherTableIsNeverTakenForTheOneIndexed) {
  for (int k = 0; k < 5; ++k) block({k * 100, 0, k * 100 + 62, 52});
  ASSERT_EQ(answer({1, 0, 0, 1200, 800}).size(), 5u);
  {
    // A second session with a table of as many changes, at the same place or not.
    project::ScopedSession second;
    CCommon& other = second.session().common();
    for (int k = 0; k < 5; ++k) {
      const int i = other.appendRecord(platform::Guid::create(), QStringLiteral("QOV.TestBlock.1"));
      other.record(i).hostView = &view;
      // The same number of blocks on the same view, only 20000 units to the right. An index that
      // mistook this table for the first would still answer the five blocks near the origin.
      other.setSavedRect(i, {k * 100 + 20000, 0, k * 100 + 20062, 52});
    }
    index.update(other);
    std::vector<int> out;
    index.query(ViewTransform{1, 0, 0, 1200, 800}.visibleRect(), out);
    EXPECT_TRUE(out.empty());
  }
  EXPECT_EQ(answer({1, 0, 0, 1200, 800}).size(), 5u);
}

// A link counts at both its ends whichever page hosts it, so ca is listed at a as well as at c.
// The link from b to itself appears once, and a link's own index or one outside the table gives an
// empty list.
TEST_F(SceneIndexTest, ListsTheLinksAtARecordOnEveryPageInTableOrder) {
  const int a = block({0, 0, 62, 52}), b = block({200, 0, 262, 52});
  const int c = block({0, 0, 62, 52}, &otherView);
  const int ab = link(a, b), ca = link(c, a, &otherView), bb = link(b, b), ba = link(b, a);
  index.update(common);
  const auto at = [&](int r) {
    const auto s = index.linksAt(r);
    return std::vector<int>(s.begin(), s.end());
  };
  EXPECT_EQ(at(a), (std::vector<int>{ab, ca, ba}));
  EXPECT_EQ(at(b), (std::vector<int>{ab, bb, ba}));
  EXPECT_EQ(at(c), (std::vector<int>{ca}));
  EXPECT_TRUE(at(ab).empty());
  EXPECT_TRUE(at(-1).empty());
  EXPECT_TRUE(at(1000).empty());
}
