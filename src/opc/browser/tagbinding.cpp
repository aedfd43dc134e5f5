/*
 * Writes a tag's item ID, ProgID and host into an OPC input, both in the project's record and
 * through the component's dispatch. Adding places a new component in whichever view the page shows
 * and then binds it; changing binds the selected one. Both end in bindRecord, which treats a
 * component and its twin alike.
 */
#include "opc/browser/tagbinding.h"

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "opc/gathering.h"
#include "project/common.h"
#include "project/library.h"
#include "project/projecthost.h"
#include "project/session.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace opc::browser {

namespace {

// The OPC input's own members.
constexpr automation::DISPID kItems = 9, kServers = 10, kHosts = 12;

void bindOne(project::CCommon& common, int record, const TagBinding& tag) {
  if (!common.isValidIndex(record)) return;
  project::ComponentRecord& r = common.record(record);
  r.caption = tag.itemId;
  // The record's caption is already set by now; without a live dispatch the component's own
  // properties are left as they are.
  automation::IDispatch* d = r.dispatch();
  if (!d) return;
  using automation::Variant;
  automation::putProperty(d, automation::dispid::Caption, Variant::text(tag.itemId));
  automation::putProperty(d, kItems, Variant::text(tag.itemId));
  automation::putProperty(d, kServers, Variant::text(tag.progId));
  automation::putProperty(d, kHosts, Variant::text(tag.host));
  if (r.hostView) r.hostView->refreshRecord(record);
}

}  // namespace

void bindRecord(project::CCommon& common, int record, const TagBinding& tag) {
  if (!common.isValidIndex(record)) return;
  // Looked up before the first bind changes the record, so the search sees the pair as it was.
  const int twin = common.findTwin(record);
  bindOne(common, record, tag);
  if (twin >= 0) bindOne(common, twin, tag);
}

int addTagComponent(views::CChildFrame* page, const TagBinding& tag) {
  const project::LibraryEntry* entry =
      project::library().findByProgId(QString::fromLatin1(kOpcInputProgId));
  if (!page || !entry) return -1;
  // The drop takes a copy of the entry, as a library drag carries one.
  project::LibraryDragState& drag = page->session().dragFromLibrary();
  drag.kind = QString::fromLatin1(project::kLibraryDragKind);
  drag.entry = *entry;
  drag.active = true;
  views::CBasic* view = page->isOperatorShown() ? static_cast<views::CBasic*>(page->operate())
                                                : static_cast<views::CBasic*>(page->design());
  const int placed = view->placeComponent(drag.entry, QPoint(0, 0));
  if (placed < 0) return placed;
  if (!page->isOperatorShown()) {
    // The design view counts y upwards and puts a block's lower edge at the point: lowered by
    // its height, the block's upper left corner is the view's, in sight.
    project::CCommon& common = page->session().common();
    project::ComponentRecord& r = common.record(placed);
    // Both edges move by the same amount, so the height is kept: with h = 40, a block spanning y 0
    // to 40 then spans -40 to 0.
    const std::int32_t h = r.rect.height();
    r.rect.top -= h;
    r.rect.bottom -= h;
    // The saved rectangle takes the same shift, or it would still hold the place of the drop.
    project::IntRect shown = r.savedRect();
    shown.top -= h;
    shown.bottom -= h;
    common.setSavedRect(placed, shown);
    page->design()->redraw();
  }
  bindRecord(page->session().common(), placed, tag);
  return placed;
}

bool changeSelectedTag(views::CChildFrame* page, const TagBinding& tag) {
  if (!page) return false;
  project::CCommon& common = page->session().common();
  const std::vector<int>& selection = common.selection();
  if (selection.empty() || !common.isValidIndex(selection.front())) return false;
  // Only the first selected record counts, even when several are selected; its number is copied
  // because `selection` is a reference into the session's data.
  const int record = selection.front();
  if (common.record(record).progId != QLatin1String(kOpcInputProgId)) return false;
  bindRecord(common, record, tag);
  return true;
}

}  // namespace opc::browser
