#pragma once
// Copy and paste of components through the clipboard file "copy.xml" of the working folder: the
// selected components with their twins and the links among them, pasted again with new GUIDs.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

namespace project {

class CCommon;
class ProjectHost;
class PageFrame;

inline constexpr const char* kClipboardFileName = "copy.xml";

// The clipboard document of the current selection: root CopyObjects, each selected component with
// a live control as Component elements (an operator twin before its design twin, both with one
// new GUID), then the links whose two ends were both copied, with new GUIDs of their own.
QByteArray BuildCopyDocument(CCommon& common);

// Writes BuildCopyDocument() to workingFolder + "copy.xml" (an existing file is replaced only by a
// complete one; a failure is not reported) and hands the bytes back through `document`. False when
// the file could not be written.
bool CopySelection(CCommon& common, const QString& workingFolder, QByteArray* document = nullptr);

struct PasteTarget {
  PageFrame* frame = nullptr;  // the active page; nothing is pasted without one
  bool operatorShown = false;  // the interface the page shows
  // Where the user asked to paste, in the shown interface's coordinates (the design view's world
  // units with y up, the operator view's pixels); none: every twin moves by 25 × the paste count.
  std::optional<QPoint> at;
};

struct PasteResult {
  bool pasted = false;
  int firstRecord = -1;        // the record count before the paste
  std::vector<int> shownView;  // pasted records of the shown interface (now the selection)
  std::vector<int> otherView;  // those of the page's other interface
};

// Renews the GUIDs of workingFolder + "copy.xml" in place and adds its components and links to
// the target page. Does nothing while the project runs. An unreadable file shows "Ошибка открытия
// файла проекта. Ошибка открытия XML"; components that cannot be created are journalled.
PasteResult PasteClipboardFile(ProjectHost& host, const QString& workingFolder,
                               const PasteTarget& target);

// Pastes made since the program started.
int pasteCount();

}  // namespace project
