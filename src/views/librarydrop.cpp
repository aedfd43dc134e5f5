// The end of a library drag in the page views: the drag brings the dragged entry in the library
// drag state; the design view places it on the first movement over it and lets it follow the
// mouse, the operator view places it where it is dropped.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "project/libraryentry.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "views/basic.h"
#include "views/interactionstate.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace views {
namespace {

bool isLibraryDrag(project::Session& session, const QMimeData* data) {
  const project::LibraryDragState& drag = session.dragFromLibrary();
  return data && data->hasFormat(QLatin1String(project::kLibraryDragMimeType)) && drag.active &&
         drag.kind == QLatin1String(project::kLibraryDragKind) && !session.state().running;
}

// The dragged entry has a twin for this view (the alarm banner has none in the design view): a
// view without one refuses the drag, so the cursor says so and the drag stays alive for a view
// that takes it.
bool hasTwinFor(project::Session& session, bool operatorView) {
  const project::LibraryEntry& e = session.dragFromLibrary().entry;
  return operatorView ? e.inOperate : e.inDesign;
}

}  // namespace

void CBasic::dragEnterEvent(QDragEnterEvent* event) {
  if (!isLibraryDrag(session(), event->mimeData()) || !hasTwinFor(session(), isOperatorView()))
    return event->ignore();
  event->acceptProposedAction();
  libraryDragMoved(event->position().toPoint());
}

void CBasic::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData() ||
      !event->mimeData()->hasFormat(QLatin1String(project::kLibraryDragMimeType)))
    return event->ignore();
  event->acceptProposedAction();
  libraryDragMoved(event->position().toPoint());
}

void CBasic::dragLeaveEvent(QDragLeaveEvent*) {
  libraryDragEnded(mapFromGlobal(QCursor::pos()), false);
}

void CBasic::dropEvent(QDropEvent* event) {
  if (!event->mimeData() ||
      !event->mimeData()->hasFormat(QLatin1String(project::kLibraryDragMimeType)))
    return event->ignore();
  event->acceptProposedAction();
  libraryDragEnded(event->position().toPoint(), true);
}

void CStendor2View::libraryDragMoved(QPoint client) {
  project::LibraryDragState& drag = session().dragFromLibrary();
  if (drag.active) {
    const project::LibraryEntry entry = drag.entry;
    dropLibraryComponent(entry, client);
  } else if (interactionState().moving) {
    mouseMoved(QPointF(client), Qt::NoModifier);
  }
}

void CStendor2View::libraryDragEnded(QPoint client, bool) {
  // The placed block was following the mouse: the release puts it down.
  if (interactionState().moving) leftButtonUp(QPointF(client));
}

void CStendor2ViewOperate::libraryDragMoved(QPoint) {}

void CStendor2ViewOperate::libraryDragEnded(QPoint client, bool dropped) {
  project::LibraryDragState& drag = session().dragFromLibrary();
  if (!dropped || !drag.active) return;
  setCursor(Qt::ArrowCursor);
  const project::LibraryEntry entry = drag.entry;
  dropLibraryComponent(entry, client);
}

}  // namespace views
