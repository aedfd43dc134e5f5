/*
 * Turns a box record into a modal QMessageBox and maps the button pressed back to a Win32-style
 * id. The flags hold two independent fields: bits 4 to 7 choose the icon and the low four bits the
 * buttons.
 */
#include "platform/widgets/qtmessagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

int QtMessageBoxPresenter::present(const MessageBoxRecord& box) {
  // With no active window the parent is null, and the box stands on its own.
  QMessageBox mb(QApplication::activeWindow());
  mb.setText(box.text);
  mb.setWindowTitle(box.caption);
  switch (box.flags & 0xF0) {
    case MB_ICONERROR:
      mb.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      mb.setIcon(QMessageBox::Question);
      break;
    case MB_ICONWARNING:
      mb.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      mb.setIcon(QMessageBox::Information);
      break;
    // Other icon values show the box without an icon.
    default:
      break;
  }
  switch (box.flags & 0xF) {
    case MB_OKCANCEL:
      mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MB_YESNO:
      mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MB_YESNOCANCEL:
      mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    // Unlisted button sets fall back to a single OK.
    default:
      mb.setStandardButtons(QMessageBox::Ok);
      break;
  }
  switch (mb.exec()) {
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    // OK, and a result not listed above, answers IDOK.
    default:
      return IDOK;
  }
}

}  // namespace platform
