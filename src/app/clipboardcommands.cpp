// The main frame's copy, paste and merge. The file "copy.xml" is the exchange within the working
// folder; the system clipboard carries the same document between two Stendor windows.

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>

#include "app/frametimers.h"
#include "app/mainframe.h"
#include "app/pagearea.h"
#include "platform/atomicfile.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/clipboard.h"
#include "project/merge.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "undo/history.h"
#include "undo/mergestep.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

namespace app {

namespace {

// The format name is the contract between two windows: copySelection writes under it, and a paste
// asks for exactly this name.
const QString kObjectsMimeType = QStringLiteral("application/x-stendor-objects+xml");

QString clipboardFile(const QString& workingFolder) {
  return workingFolder + QLatin1String(project::kClipboardFileName);
}

// Returns null unless the clipboard carries the Stendor format, so text copied from another
// program never counts as something to paste. The clipboard owns the returned object, so callers
// use it at once and do not keep it.
const QMimeData* systemClipboardObjects() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasFormat(kObjectsMimeType) ? data : nullptr;
}

}  // namespace

void CMainFrame::copySelection() {
  QByteArray document;
  if (project::CopySelection(session().common(), workingFolder(), &document))
    m_clipboardFileExists = true;
  // setMimeData hands this object over to the clipboard, which deletes it later; it must not be
  // deleted or kept here.
  auto* data = new QMimeData;
  data->setData(kObjectsMimeType, document);
  QGuiApplication::clipboard()->setMimeData(data);
}

// Keeps the two flags that canPaste combines, so that asking whether paste is enabled needs
// neither a clipboard request nor a disk access.
void CMainFrame::watchSystemClipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  QObject::connect(clipboard, &QClipboard::dataChanged, this,
                   [this] { m_clipboardHoldsObjects = systemClipboardObjects() != nullptr; });
  // dataChanged reports later changes only, so what the clipboard and the working folder hold
  // already is read once by hand.
  m_clipboardHoldsObjects = systemClipboardObjects() != nullptr;
  m_clipboardFileExists = QFile::exists(clipboardFile(workingFolder()));
}

bool CMainFrame::canPaste() const {
  return m_clipboardHoldsObjects || m_clipboardFileExists;
}

void CMainFrame::pasteIntoActivePage(std::optional<QPoint> at) {
  views::CChildFrame* page = activePage();
  if (!page || session().state().running) return;
  // What another window copied goes through the file as our own copies do, so the file always
  // holds what was pasted last.
  if (const QMimeData* data = systemClipboardObjects())
    platform::writeFileAtomically(clipboardFile(workingFolder()), data->data(kObjectsMimeType));
  undo::EditRecording edit(session(), QStringLiteral("Вставка"), {},
                           undo::EditRecording::Scope::Records);
  // The stacking-order pass after a paste renumbers every record.
  edit.withStackingOrder();
  const project::PasteResult result =
      project::PasteClipboardFile(*this, workingFolder(), {page, page->isOperatorShown(), at});
  if (!result.pasted) return;
  // The paste also returns a selection for the view that is not shown: with the operator view in
  // front it goes to the design view, and the other way round. The casts give both branches one
  // type, which the conditional operator needs.
  views::CBasic* other = page->isOperatorShown() ? static_cast<views::CBasic*>(page->design())
                                                 : static_cast<views::CBasic*>(page->operate());
  other->setSavedSelection(result.otherView);
  platform::postMessage(handle(), platform::kMsgRebuildProjectPane, 0, 0);
  page->design()->redraw();
  page->operate()->update();
}

void CMainFrame::onMergeProjects() {
  const QString file = QFileDialog::getOpenFileName(
      this, QStringLiteral("Открытие файла"), projectBaseFolder() + QStringLiteral("Projects"),
      QStringLiteral("Файл проекта Stendor 3.0 (*.sdx);;All files(*.*)"));
  if (!file.isEmpty()) mergeProjectFile(file);
}

bool CMainFrame::mergeProjectFile(const QString& file) {
  // The autosave timer stands still while the merge changes the session, so that no tick saves a
  // half-merged project. It is set again below whether the merge succeeded or not.
  platform::killTimer(handle(), timer::kAutosave);
  // The callback closes the last page of the session as it is at the time of the call: with four
  // pages that is index 3.
  undo::MergeRecording edit(session(), QStringLiteral("Объединение"), [this] {
    closePageUnasked(static_cast<int>(session().pages().size()) - 1);
  });
  QByteArray loaded;
  const bool merged = project::MergeProjectFile(*this, file, workingFolder(), &loaded);
  if (merged)
    edit.commit(loaded, workingFolder() + QLatin1String(project::kMergeFileName));
  else
    edit.cancel();
  platform::setTimer(handle(), timer::kAutosave, timer::kAutosaveMs);
  updateTitle();
  return merged;
}

}  // namespace app
