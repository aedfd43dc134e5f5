// The ribbon's alignment commands (kCmdFirstAlign … kCmdLastAlign) on the active page: the design
// view moves its blocks' rectangles, the operator view hands the command to the properties pane.

#include "app/mainframe.h"
#include "panes/propertieswnd.h"
#include "platform/commandids.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "undo/history.h"
#include "views/childframe.h"
#include "views/designalign.h"
#include "views/stendor2view.h"

namespace app {

// Routes an alignment command by what the active page shows. With the operator view up, the
// command is posted to the properties pane and this returns before the pane handles it; without a
// pane it is dropped. Otherwise same width and same height end in a warning, and the rest align
// the selection at once.
void CMainFrame::alignSelection(int command) {
  views::CChildFrame* page = activePage();
  if (!page) return;
  if (page->isOperatorShown()) {
    if (m_properties)
      platform::postMessage(m_properties->handle(), platform::kMsgPropertiesCommand,
                            static_cast<platform::WPARAM>(command), 0);
    return;
  }
  if (command == platform::kCmdSameWidth || command == platform::kCmdSameHeight) {
    platform::messageBox(
        QStringLiteral("Выравнивание по ширине и высоте в интерфейсе проектировщика не "
                       "поддерживается. Компоненты имеют предопределенную стандартную ширину и "
                       "высоту."),
        QStringLiteral("Внимание!"), platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // Opened before the blocks move, and it lasts to the end of the method, early return included.
  undo::EditRecording edit(session(), QStringLiteral("Выравнивание"),
                           session().common().selection(), undo::EditRecording::Scope::Geometry);
  const std::vector<int> moved = views::alignDesignSelection(session().common(), command);
  // When nothing moved, the project is not marked modified.
  if (moved.empty()) return;
  session().state().modified = true;
  page->design()->redraw();
}

}  // namespace app
