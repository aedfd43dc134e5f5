/*
 * Declares contacts on test blocks and checks the slot each declaration fills and the block size
 * that follows from them. DeclareContact writes the slot and, unless the session is loading,
 * resizes the block; UpdateBlockSize can also be called directly, as after changing the wide flag.
 */
#include "runtime/contacts.h"
#include "views/viewsfixture.h"

using namespace runtime;

namespace {
class ContactsTest : public testsupport::RecordsTest {};
}  // namespace

// The height is 16 per contact on the longer side plus 20, but at least 52: five contacts give 5 *
// 16 + 20 = 100, while two would give exactly 52 and one is raised from 36. The width is 62, or
// 180 for a wide block, whatever the contacts.
TEST_F(ContactsTest, BlockHeightFollowsTheLongerSideAndWidthTheWideFlag) {
  const struct {
    int left, right;
    bool wide;
    int height, width;
  } cases[] = {{3, 5, false, 100, 62},
               {1, 0, false, 52, 62},
               {0, 0, false, 52, 62},
               {2, 1, true, 52, 180},
               {4, 4, true, 84, 180}};
  for (const auto& c : cases) {
    const int r = addComponent("QOV.TestBlock.1");
    common.record(r).wide = c.wide;
    int n = 0;
    // The counter runs on from the left side to the right, because contact numbers are unique
    // within the block and choose the slot.
    for (int i = 0; i < c.left; ++i)
      DeclareContact(session, r, {++n, {}, {}, 0, 0.5f, 1, 2, 0, false, false});
    for (int i = 0; i < c.right; ++i)
      DeclareContact(session, r, {++n, {}, {}, 1, 0.5f, 2, 1, 0, false, false});
    UpdateBlockSize(common, r);
    EXPECT_EQ(common.record(r).rect.height(), c.height) << c.left << "/" << c.right;
    EXPECT_EQ(common.record(r).rect.width(), c.width);
    EXPECT_EQ(common.record(r).savedRect(), common.record(r).rect);
  }
}

TEST_F(ContactsTest, DeclarationFillsTheSlotAndAnEmptyOneEndsTheList) {
  const int r = addComponent("QOV.TestBlock.1");
  // This is already the smallest block, 62 by 52, so the declarations below do not resize it and
  // the hot spot can be worked out from these edges.
  common.record(r).rect = {100, 200, 162, 252};
  DeclareContact(session, r,
                 {1, QStringLiteral("In"), QStringLiteral("вход"), 0, 0.25f, 1, 2, 7, true, false});
  DeclareContact(session, r, {2, {}, {}, 0, 0, 0, 0, 0, false, false});  // side 0, type 0: absent
  DeclareContact(session, r, {3, QStringLiteral("Out"), {}, 1, 0.5f, 2, 1, 0, false, false});
  DeclareContact(session, r, {0, QStringLiteral("ignored"), {}, 0, 0, 1, 2, 0, false, false});
  const project::ContactSlot& s = common.record(r).contacts[0];
  EXPECT_EQ(s.number, 1);
  // The stored fraction is counted from the other edge: 1 - 0.25 = 0.75. The hot spot uses the
  // declared 0.25, which on a height of 52 is 13 below the top.
  EXPECT_FLOAT_EQ(s.yFraction, 0.75f);
  EXPECT_EQ(s.linkSlot, 0xFFFF);
  EXPECT_EQ(s.extra, 7);
  EXPECT_TRUE(s.flagA);
  EXPECT_EQ(s.letter, QStringLiteral("F"));
  EXPECT_EQ(s.fillColour, 0xA6FFA6u);
  EXPECT_EQ(s.currentColour, s.fillColour);
  // Hot spot of a left contact, y counted from the declared upper edge, then moved to the block.
  EXPECT_EQ(s.hotSpot[0], 100);
  EXPECT_EQ(s.hotSpot[1], 200 + 13 - 4);
  EXPECT_EQ(s.hotSpot[2], 110);
  EXPECT_EQ(s.hotSpot[3], 200 + 13 + 4);
  EXPECT_FALSE(common.record(r).contacts[1].present);
  EXPECT_EQ(common.record(r).contacts.presentCount(), 1);  // the walk stops at the absent slot
  EXPECT_EQ(common.record(r).rect.height(), 52);
}

TEST_F(ContactsTest, WhileLoadingTheBlockKeepsItsSize) {
  const int r = addComponent("QOV.TestBlock.1");
  common.record(r).rect = {0, 0, 70, 30};
  session.state().loading = true;
  for (int n = 1; n <= 6; ++n)
    DeclareContact(session, r, {n, {}, {}, 0, 0.5f, 1, 2, 0, false, false});
  EXPECT_EQ(common.record(r).rect.height(), 30);
  session.state().loading = false;
  // The first declaration after loading counts the six earlier contacts too, so the height jumps
  // from 30 to 7 * 16 + 20 = 132.
  DeclareContact(session, r, {7, {}, {}, 0, 0.5f, 1, 2, 0, false, false});
  EXPECT_EQ(common.record(r).rect.height(), 7 * 16 + 20);
}
