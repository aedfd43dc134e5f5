// The messages the main window handles itself before the host: properties (0x4FB), copy (0x4FE),
// paste at a point (0x4FF) and commands posted by id (WM_COMMAND).

#include <cstdint>

#include "app/mainframe.h"
#include "platform/usermessages.h"

namespace app {

platform::LRESULT CMainFrame::windowProc(platform::UINT message, platform::WPARAM wParam,
                                         platform::LPARAM lParam) {
  if (shuttingDown()) return 0;
  switch (message) {
    case platform::kMsgShowProperties:
      // wParam -1 (or anything beyond the table) stands for the page.
      showProperties(wParam > 0x7FFFFFFF ? -1 : static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case platform::kMsgCopySelection:
      copySelection();
      return 0;
    case platform::WM_COMMAND:
      // Runs only when the command is enabled now, as a click would.
      commands().execute(static_cast<int>(wParam & 0xFFFF));
      return 0;
    case platform::kMsgPasteAtPoint:
      pasteIntoActivePage(QPoint(static_cast<int>(static_cast<std::int32_t>(wParam)),
                                 static_cast<int>(static_cast<std::int32_t>(lParam))));
      return 0;
    default:
      return Host::windowProc(message, wParam, lParam);
  }
}

}  // namespace app
