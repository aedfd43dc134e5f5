// Files dropped on the main window: the first project file among them opens in place of the
// current project, as one opened through the document does.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/mainframe.h"
#include "project/projectloader.h"
#include "project/projectstate.h"
#include "project/session.h"

namespace app {

QString CMainFrame::droppedProjectFile(const QMimeData* data) const {
  const project::ProjectState& state = session().state();
  // Opening replaces the project, which neither a run nor a load or save under way may see.
  if (!data || !data->hasUrls() || state.running || state.busy || state.loading) return {};
  for (const QUrl& url : data->urls()) {
    // The open operation takes only the lower-case extensions: anything else would discard the
    // current project and open nothing.
    if (url.isLocalFile() && project::isProjectFileName(url.toLocalFile()))
      return url.toLocalFile();
  }
  return {};
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (droppedProjectFile(event->mimeData()).isEmpty()) return event->ignore();
  event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
  if (droppedProjectFile(event->mimeData()).isEmpty()) return event->ignore();
  event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QString file = droppedProjectFile(event->mimeData());
  if (file.isEmpty()) return event->ignore();
  event->acceptProposedAction();
  // After the drop has ended: the save question is a modal box, which the drag source should
  // not wait for.
  QPointer<CMainFrame> self(this);
  QTimer::singleShot(0, this, [self, file] {
    if (self) self->openDroppedFile(file);
  });
}

void CMainFrame::openDroppedFile(const QString& file) {
  const project::ProjectState& state = session().state();
  if (state.running || state.busy || state.loading) return;
  // The current project is closed as by the close box: a modified one asks first, Cancel keeps it.
  if (!askToSaveChanges()) return;
  openDocument(file);
}

}  // namespace app
