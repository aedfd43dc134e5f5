#pragma once
// What the document object's calls do: the main window implements it.

#include <QString>

namespace remote {

class DocumentActions {
 public:
  virtual ~DocumentActions() = default;
  // ShowWin: the main window maximised, repainted, on top and active.
  virtual void showWindow() = 0;
  // Sets the document's path and posts 0x4DA to the main window, which opens it.
  virtual void openProject(const QString& path) = 0;
  // Posts 0x501 to the main window: the "close by automation" box, then closing.
  virtual void closeByAutomation() = 0;
};

}  // namespace remote
