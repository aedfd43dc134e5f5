#include "app/opcbrowsercommand.h"

#include <QPointer>

#include "app/mainframe.h"
#include "opc/browser/tagbrowserwindow.h"
#include "opc/programclient.h"

namespace app {

opc::browser::TagBrowserWindow& opcTagBrowser(CMainFrame& frame) {
  // A child of the frame: it goes with the frame, and the pointer with it.
  static QPointer<opc::browser::TagBrowserWindow> window;
  if (!window || window->parentWidget() != &frame)
    window = new opc::browser::TagBrowserWindow(
        opc::programClient().table(), [&frame] { return frame.activePage(); }, &frame);
  return *window;
}

void showOpcTagBrowser(CMainFrame& frame) {
  opcTagBrowser(frame).showBrowser();
}

}  // namespace app
