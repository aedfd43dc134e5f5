// The tag browser's icons, from the style's standard set so they follow the look of the desktop.
#pragma once

#include <QIcon>

namespace opc::browser {

enum class BrowserIcon {
  Server,
  Branch,
  Tag,  // the tree, in image-list order
  Connect,
  Disconnect,
  Ping,  // the window's buttons
  StatusUnknown,
  Available,
  Unavailable  // the ping dialog's status
};

QIcon browserIcon(BrowserIcon which);

}  // namespace opc::browser
