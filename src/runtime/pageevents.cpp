// The page's component events: the operator view answers 103, components move themselves (108),
// set the grid and the background (114 … 116), rename (117) and raise (157) pages, and ask for
// the scroll position (159) and the last right-press point (178).

#include "platform/messages.h"
#include "platform/messagetarget.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/pagerecord.h"
#include "project/projecthost.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"

namespace runtime {

using automation::Variant;
using project::CCommon;
using project::ComponentRecord;

namespace {

// Arguments are the component, left, top, width and height. The record keeps page coordinates as
// edges: 10, 20, 100, 50 becomes the rectangle 10, 20, 110, 70. Requests from the design view are
// ignored.
void moveComponent(ComponentEvent& e) {
  const int r = e.args.empty() ? -1 : liveRecordOf(e.common(), e.args[0]);
  if (r < 0 || e.inDesignView() || e.args.size() < 5) return;
  CCommon& common = e.common();
  ComponentRecord& rec = common.record(r);
  rec.rect = {e.i4(1), e.i4(2), e.i4(1) + e.i4(3), e.i4(2) + e.i4(4)};
  common.setSavedRect(r, rec.rect);
  // The window is placed relative to the visible part of the page: with the page scrolled down by
  // 15, a top of 20 puts the control at 5. The stored rectangle stays unscrolled.
  const QPoint s = e.view.scrollPosition();
  e.view.placeControlWindow(rec.controlWindow(), rec.rect.left - s.x(), rec.rect.top - s.y(),
                            e.i4(3), e.i4(4));
  e.view.refreshRecord(r);
  common.selectOnly(r);
  e.view.scheduleRepaint();
}

// One handler for three events, told apart by the dispid. The colours (115, 116) go to both views
// of the page; the grid switch (114) goes to the operator view and, only when the event came from
// there, to the design view.
void setPageLook(ComponentEvent& e) {
  project::PageFrame* frame = e.view.pageFrame();
  if (!frame || e.args.empty()) return;
  project::PageView* views[2] = {frame->designView(), frame->operatorView()};
  for (project::PageView* v : views) {
    if (e.dispid == 114 && (v == &e.view || v == frame->operatorView()))
      v->setGridVisible(e.args[0].toBool());
    if (e.dispid == 115) v->setGridColour(static_cast<std::uint32_t>(e.i4(0)));
    if (e.dispid == 116) v->setBackgroundColour(static_cast<std::uint32_t>(e.i4(0)));
  }
  e.session().state().modified = true;
  if (e.dispid != 116) return;
  // A new background is also passed to the live controls hosted by either view of this page;
  // controls on other pages are left alone.
  const CCommon& common = e.common();
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (r.hasLiveControl() && (r.hostView == views[0] || r.hostView == views[1]))
      platform::postMessage(r.controlWindow(), platform::kMsgFillColour,
                            static_cast<platform::WPARAM>(e.i4(0)), 0);
  }
}

// The new name is written to the page list first, then the design view's window is posted a
// message to retitle. A frame that is not in the list ends the call before either step.
void renamePage(ComponentEvent& e) {
  project::PageFrame* frame = e.view.pageFrame();
  const int page = project::pageIndexOfFrame(e.session().pages(), frame);
  if (page < 0 || e.args.empty()) return;
  e.session().pages()[static_cast<size_t>(page)].name = e.args[0].toText();
  e.session().state().modified = true;
  platform::postMessage(frame->designView()->window(), platform::kMsgRetitlePage, 0, 0);
}

}  // namespace

void registerPageHandlers() {
  // In the design view nothing is written, so the component finds its argument as it left it.
  registerEventHandler(103, 103, [](ComponentEvent& e) {
    if (!e.inDesignView() && !e.args.empty()) writeOut(e.args[0], Variant::i4(1));
  });
  registerEventHandler(108, 108, moveComponent);
  registerEventHandler(114, 116, setPageLook);
  registerEventHandler(117, 117, renamePage);
  // Each page with a matching name is raised, in list order, so among pages of the same name the
  // last in the list is raised last.
  registerEventHandler(157, 157, [](ComponentEvent& e) {
    if (e.args.empty()) return;
    for (const project::PageRecord& p : e.session().pages())
      if (p.name == e.args[0].toText() && p.frame) p.frame->bringToTop();
  });
  // The vertical position goes into the first argument and the horizontal into the second, the
  // reverse of event 178.
  registerEventHandler(159, 159, [](ComponentEvent& e) {
    if (e.args.size() < 2) return;
    writeOut(e.args[0], Variant::i4(e.view.scrollPosition().y()));
    writeOut(e.args[1], Variant::i4(e.view.scrollPosition().x()));
  });
  // Here x comes first and y second, and only the design view answers.
  registerEventHandler(178, 178, [](ComponentEvent& e) {
    if (!e.inDesignView() || e.args.size() < 2) return;
    const QPoint p = e.view.lastRightPress();
    writeOut(e.args[0], Variant::i4(p.x()));
    writeOut(e.args[1], Variant::i4(p.y()));
  });
}

}  // namespace runtime
