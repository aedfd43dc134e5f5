#pragma once
// Command kCmdOpcTags "Теги OPC": the OPC tag browser, one per main window, shown as it was left.

namespace opc::browser {
class TagBrowserWindow;
}

namespace app {

class CMainFrame;

// Made at the first call with the frame as its parent; new OPC inputs go to its active page.
opc::browser::TagBrowserWindow& opcTagBrowser(CMainFrame& frame);
void showOpcTagBrowser(CMainFrame& frame);

}  // namespace app
