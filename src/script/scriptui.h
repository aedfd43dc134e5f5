#pragma once
// What InputBox and MsgBox show: the host installs an implementation (the program a real
// dialog); without one, the message-box service answers.

#include <QString>
#include <optional>

namespace script {

class ScriptUi {
 public:
  virtual ~ScriptUi() = default;
  // The text entered (possibly ""), or nothing when the user cancels: InputBox then gives Empty,
  // which a caller can tell from an entered empty text and which still compares equal to "".
  virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                          const QString& defaultText) = 0;
  // The button chosen (platform::IDOK, IDCANCEL, ...); buttons are the message-box flags.
  virtual int msgBox(const QString& prompt, unsigned buttons, const QString& title) = 0;
};

// Through platform::messageBox: an input box is a box with OK and Cancel whose OK takes the
// proposed text, so headless runs and tests answer it like any other box.
class MessageBoxScriptUi final : public ScriptUi {
 public:
  std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText) override;
  int msgBox(const QString& prompt, unsigned buttons, const QString& title) override;
};

ScriptUi& messageBoxScriptUi();

// What engines without a ScriptUi of their own use (the program installs its dialogs here); null
// restores the message-box one.
void setDefaultScriptUi(ScriptUi* ui);
ScriptUi& defaultScriptUi();

}  // namespace script
