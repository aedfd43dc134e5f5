#include "app/automationdocument.h"

#include "app/mainframe.h"
#include "platform/messages.h"
#include "platform/usermessages.h"

namespace app {

void AutomationDocument::showWindow() {
  m_frame.showMaximized();
  m_frame.repaint();
  m_frame.raise();
  m_frame.activateWindow();
}

void AutomationDocument::openProject(const QString& path) {
  // Through the document, as the shell's open would: the path, then 0x4DA.
  m_frame.openDocument(path);
}

void AutomationDocument::closeByAutomation() {
  platform::postMessage(m_frame.handle(), platform::kMsgCloseByAutomation, 0, 0);
}

}  // namespace app
