#include "app/scriptdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <algorithm>

#include "component_base/scriptholder.h"
#include "platform/runmode.h"
#include "script/scriptui.h"

namespace app {

namespace {

class DialogScriptUi final : public script::ScriptUi {
 public:
  std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    // Wide enough for the whole title: the system's own scripts ask their question there.
    if (auto* edit = dialog.findChild<QLineEdit*>())
      edit->setMinimumWidth(std::max(300, dialog.fontMetrics().horizontalAdvance(title) + 160));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
  }
  // Message boxes are the box service's, which shows real ones on the desktop.
  int msgBox(const QString& prompt, unsigned buttons, const QString& title) override {
    return script::messageBoxScriptUi().msgBox(prompt, buttons, title);
  }
};

}  // namespace

script::ScriptUi& dialogScriptUi() {
  static DialogScriptUi dialogs;
  return dialogs;
}

void startScriptHost(platform::HWND frame) {
  if (!platform::isHeadless()) script::setDefaultScriptUi(&dialogScriptUi());
  component_base::frameScriptHolder().create(frame);
}

}  // namespace app
