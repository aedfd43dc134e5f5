/*
 * Answers script prompts through the platform message box and keeps the process-wide choice of
 * which implementation serves as the default.
 */
#include "script/scriptui.h"

#include "platform/messagebox.h"

namespace script {

std::optional<QString> MessageBoxScriptUi::inputBox(const QString& prompt, const QString& title,
                                                    const QString& defaultText) {
  const int answer = platform::messageBox(prompt, title, platform::MB_OKCANCEL);
  if (answer != platform::IDOK) return std::nullopt;
  return defaultText;
}

int MessageBoxScriptUi::msgBox(const QString& prompt, unsigned buttons, const QString& title) {
  return platform::messageBox(prompt, title, buttons);
}

ScriptUi& messageBoxScriptUi() {
  static MessageBoxScriptUi ui;
  return ui;
}

namespace {
// Not owned: an installed object must stay alive until it is replaced or null is set.
ScriptUi* g_defaultUi = nullptr;
}

void setDefaultScriptUi(ScriptUi* ui) {
  g_defaultUi = ui;
}

ScriptUi& defaultScriptUi() {
  return g_defaultUi ? *g_defaultUi : messageBoxScriptUi();
}

}  // namespace script
