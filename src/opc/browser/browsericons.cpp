/*
 * Picks a standard pixmap by the enumerator's integer value, so the table must keep the enum's
 * order and gain an entry with it; the QApplication must exist before the call.
 */
#include "opc/browser/browsericons.h"

#include <QApplication>
#include <QStyle>

namespace opc::browser {

QIcon browserIcon(BrowserIcon which) {
  static constexpr QStyle::StandardPixmap kPixmaps[] = {
      QStyle::SP_DriveNetIcon,       QStyle::SP_DirIcon,
      QStyle::SP_FileIcon,           QStyle::SP_DialogOkButton,
      QStyle::SP_DialogCancelButton, QStyle::SP_BrowserReload,
      QStyle::SP_MessageBoxQuestion, QStyle::SP_DialogApplyButton,
      QStyle::SP_MessageBoxCritical,
  };
  return QApplication::style()->standardIcon(kPixmaps[static_cast<int>(which)]);
}

}  // namespace opc::browser
