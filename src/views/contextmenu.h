#pragma once
// The page views' context menus as data: what the component menu and the page menu offer in a
// view at the moment of the right click. A runner shows a menu and answers the command chosen
// (a QMenu on screen; tests install one that picks).

#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

#include "platform/commandids.h"

namespace views {

class CBasic;

struct MenuItem {
  int command = 0;  // 0: a separator, or a submenu when `submenu` is not empty
  QString text;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuItem> submenu;
};
using Menu = std::vector<MenuItem>;

// The commands of the views' own menus; the program's commands they offer as well are in
// platform/commandids.h.
enum ContextCommand : int {
  kCmdEditComponent = 1025,
  kCmdShowProperties = 1026,
  kCmdBringToFront = 1027,
  kCmdFindTwin = 1031,
  kCmdSendToBack = 1033,
  kCmdChangeIdentifier = 1034,
  kCmdDelete = 1036,
  kCmdCopy = 1038,
  kCmdWatchAdd = 1041,
  kCmdWatchRemove = 1042,
  kCmdPlaceFirst = 1224,  // + library entry index
  kCmdPlaceLast = 1523,
  kCmdConnectorFirst = 1524,  // + page index
  kCmdConnectorLast = 1624,
};

// The component menu for the current selection (its first record is the current item).
Menu componentMenu(const CBasic& view);
// The page menu; while the project runs it has no placement submenus.
Menu pageMenu(const CBasic& view);

// Shows a menu at a global point and answers the command chosen (0 for none).
using MenuRunner = std::function<int(const Menu& menu, QPoint globalPosition)>;
// Null restores the QMenu runner.
void setMenuRunner(MenuRunner runner);
int runMenu(const Menu& menu, QPoint globalPosition);

}  // namespace views
