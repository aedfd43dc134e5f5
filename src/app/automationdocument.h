#pragma once
// The document object's calls from other processes, carried out on the main window: the
// program's side of the D-Bus interface (remote/dbus).

#include "remote/dbus/documentactions.h"

namespace app {

class CMainFrame;

class AutomationDocument : public remote::DocumentActions {
 public:
  explicit AutomationDocument(CMainFrame& frame) : m_frame(frame) {}
  void showWindow() override;
  void openProject(const QString& path) override;
  void closeByAutomation() override;

 private:
  CMainFrame& m_frame;
};

}  // namespace app
