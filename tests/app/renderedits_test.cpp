// The design view's spatial index through what a user does in the main window: after opening,
// pasting, dragging, nudging, widening, drawing a link (or giving it up), deleting, grouping,
// aligning and opening another project, a frame drawn through the index looks and picks as one
// drawn by a full walk.

#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/projectfixture.h"
#include "views/childframe.h"
#include "views/contextmenu.h"
#include "views/render/designrenderer.h"
#include "views/stendor2view.h"

namespace {

constexpr int W = 400, H = 300;

// Draws the same design view twice for each transform, by a full walk and then through the index,
// and compares the two. The context has to be current before a renderer is created, and must
// outlive it.
class RenderEditsTest : public testsupport::WindowProjectTest {
 protected:
  void SetUp() override {
    testsupport::WindowProjectTest::SetUp();
    context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    ASSERT_NE(context, nullptr);
    // Mesa draws straight into this memory, so it gets its final size, 400 * 300 * 4 = 480000
    // bytes, before its address is handed over; a later resize could move it.
    pixels.resize(W * H * 4);
    ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, W, H));
  }
  void TearDown() override {
    renderer.reset();
    OSMesaDestroyContext(context);
    testsupport::WindowProjectTest::TearDown();
  }
  // Opens the project and draws its first page's design view.
  void openPage(const char* name) {
    ASSERT_TRUE(open(fixture(name)));
    page = frame->activePage();
    ASSERT_NE(page, nullptr);
    page->showInterface(false);
    design = page->design();
    renderer = std::make_unique<render::CDesignRenderer>(design);
    ASSERT_EQ(renderer->create(W, H), 0);
  }
  struct Frame {
    std::vector<unsigned char> pixels;
    int drawn;
    std::vector<int> picks;
  };
  Frame draw(bool fullWalk) {
    renderer->setFullWalk(fullWalk);
    renderer->DrawFrame(true);
    // Pending drawing must be finished before the buffer is copied, and the copy is needed because
    // the next draw overwrites it.
    glFinish();
    Frame f{pixels, renderer->drawnCount(), {}};
    // Picks run before the full walk is switched off, so they are compared too: 13 rows (y 4 to
    // 280) of 15 points (x 4 to 382), 195 in all.
    for (int y = 4; y < H; y += 23)
      for (int x = 4; x < W; x += 27) f.picks.push_back(renderer->PickAt(x, y, 3));
    renderer->setFullWalk(false);
    return f;
  }
  void expectSameAsWalk(const char* what) {
    // The last pan, 3000, is as far as the drag below carries a block, so that block is compared
    // at its new place too.
    const struct {
      float zoom, panX, panY;
    } views[] = {{1, 0, 0}, {1, 150, 60}, {0.25f, 0, 0}, {3, 220, -40}, {1, 3000, 0}};
    for (const auto& v : views) {
      renderer->setTransform(v.zoom, v.panX, v.panY);
      const Frame walked = draw(true), indexed = draw(false);
      const auto where = testing::Message() << what << " at zoom " << v.zoom << ", pan " << v.panX;
      EXPECT_TRUE(indexed.pixels == walked.pixels) << where;
      EXPECT_EQ(indexed.drawn, walked.drawn) << where;
      EXPECT_EQ(indexed.picks, walked.picks) << where;
    }
    renderer->setTransform(1, 0, 0);
  }
  // The design view's client point of a world point.
  QPointF at(const project::IntRect& r, float dx, float dy) const {
    return design->toClient(r.left + dx, r.top + dy);
  }
  // Record indexes in ascending order, so the last is the newest block. Operator twins, links and
  // records without a control are left out. Call it again after an edit that adds or removes
  // blocks.
  std::vector<int> designBlocks() const {
    std::vector<int> out;
    for (int i = 0; i < common.recordCount(); ++i) {
      const auto& r = common.record(i);
      if (r.hostView == design && r.control && !r.isOperatorView && !r.isLink) out.push_back(i);
    }
    return out;
  }

  OSMesaContext context = nullptr;
  std::vector<unsigned char> pixels;
  views::CChildFrame* page = nullptr;
  views::CStendor2View* design = nullptr;
  std::unique_ptr<render::CDesignRenderer> renderer;
};

}  // namespace

TEST_F(RenderEditsTest, EveryEditLeavesTheIndexAgreeingWithAFullWalk) {
  openPage("twins.sdx");
  std::vector<int> blocks = designBlocks();
  ASSERT_GE(blocks.size(), 3u);
  const int a = blocks[0], b = blocks[1], c = blocks[2];
  // One frame before the edits proves that there is something to draw; two empty frames would
  // agree as well.
  renderer->DrawFrame(false);
  ASSERT_GT(renderer->drawnCount(), 0);
  // The edits run in this order on one view and build on each other: a drag or a link left
  // unfinished by one is ended by a later one, so they cannot be reordered freely.
  const struct {
    const char* what;
    std::function<void()> edit;
  } edits[] = {
      {"opened", [] {}},
      {"two blocks copied and pasted",
       [&] {
         common.clearSelection();
         common.select(a);
         common.select(b);
         const int before = common.recordCount();
         ASSERT_TRUE(frame->commands().execute(platform::kCmdEditCopy));
         ASSERT_TRUE(frame->commands().execute(platform::kCmdEditPaste));
         ASSERT_GT(common.recordCount(), before);
       }},
      {"pasted at a point",
       [&] { platform::sendMessage(frame->handle(), platform::kMsgPasteAtPoint, 150, 90); }},
      {"a block dragged far, not yet let go",
       [&] {
         // Into the view far to the right, which showed nothing before.
         const project::IntRect r = common.record(a).savedRect();
         // The number passed is the record index times 1000 plus a part: 0 takes the block itself,
         // 1 and 2 its link ends. For record 3 that is 3000, 3001 and 3002. No release follows, so
         // the comparison sees the drag in progress.
         design->leftButtonDown(a * 1000, at(r, 10, 10), Qt::NoModifier);
         for (int step = 1; step <= 5; ++step)
           design->mouseMoved(at(r, 10 + step * 600, 10 + step * 9), Qt::NoModifier);
         ASSERT_GT(common.record(a).savedRect().left, r.left + 2900);
       }},
      {"the drag let go", [&] { design->leftButtonUp(at(common.record(a).rect, 0, 0)); }},
      {"the selection nudged and stretched",
       [&] {
         common.selectOnly(b);
         for (int k = 0; k < 6; ++k) design->keyPressed(Qt::Key_Left, Qt::NoModifier);
         for (int k = 0; k < 3; ++k) design->keyPressed(Qt::Key_Up, Qt::ShiftModifier);
       }},
      {"a block widened", [&] { design->doubleClicked(b * 1000); }},
      {"a link drawn and given up",
       [&] {
         design->leftButtonDown(b * 1000 + 2, at(common.record(b).savedRect(), 62, 20),
                                Qt::NoModifier);
         design->mouseMoved(at(common.record(a).savedRect(), 0, 0), Qt::NoModifier);
         design->keyPressed(Qt::Key_Escape, Qt::NoModifier);
       }},
      {"a link drawn halfway",
       [&] {
         design->leftButtonDown(a * 1000 + 2, at(common.record(a).savedRect(), 62, 20),
                                Qt::NoModifier);
         // Stops 40 units short of c and sends no release, so the unfinished link is still there
         // when the frames are compared.
         design->mouseMoved(at(common.record(c).savedRect(), -40, 10), Qt::NoModifier);
       }},
      {"the link finished",
       [&] {
         // Not onto b: the project links a to b there already, and a duplicate is refused.
         design->leftButtonDown(c * 1000 + 1, at(common.record(c).savedRect(), 0, 20),
                                Qt::NoModifier);
         design->leftButtonUp(at(common.record(c).savedRect(), 0, 20));
         // The link has to be the newest record, finished and ending at c.
         const auto& l = common.record(common.recordCount() - 1);
         ASSERT_TRUE(l.isLink && !l.link.beingDrawn);
         ASSERT_EQ(l.link.secondRecord, c);
       }},
      {"a pasted block deleted",
       [&] {
         // The highest index belongs to a pasted block, since pasting adds records after those of
         // the file; a, b and c stay.
         common.selectOnly(designBlocks().back());
         design->runContextCommand(views::kCmdDelete);
       }},
      {"a group comment placed",
       [&] {
         design->setMenuPoint(design->toClient(-150, 120).toPoint());
         design->runContextCommand(platform::kCmdGroupComment);
       }},
      {"blocks aligned",
       [&] {
         common.clearSelection();
         for (const int i : designBlocks()) common.select(i);
         ASSERT_TRUE(frame->commands().execute(platform::kCmdAlignLeft));
       }},
      {"another project opened",
       [&] {
         frame->discardProject();
         openPage("groupbox.sdx");
       }},
  };
  for (const auto& e : edits) {
    e.edit();
    QApplication::processEvents();
    expectSameAsWalk(e.what);
    // An ASSERT inside an edit or openPage leaves only that function, so the loop has to stop here
    // itself; later edits rely on the earlier ones.
    if (HasFatalFailure()) return;
  }
}
