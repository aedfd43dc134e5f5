#pragma once
// A script holder: one script control kept by its owner (a component, the main frame), running one
// VBScript function at a time with one text argument and showing script errors in a message box.

#include <QString>

#include "automation/control.h"
#include "automation/scriptliteral.h"
#include "automation/variant.h"
#include "platform/wintypes.h"

namespace component_base {

// Asks for a text in an input box titled with the parameter, proposing "Текст комментария".
QString initialHolderScript();

using automation::scriptStringLiteral;

// The caption of the holder's error boxes.
inline constexpr const char* kScriptErrorCaption = "Qov.Assistant";

class ScriptHolder {
 public:
  ScriptHolder();
  ~ScriptHolder();
  ScriptHolder(const ScriptHolder&) = delete;
  ScriptHolder& operator=(const ScriptHolder&) = delete;

  // Sets the initial code and language "VBScript" and creates the script control through the class
  // registry (class id script::kScriptControlClsid) in the running state. False when the owner's
  // construction must fail (any failure but the no-such-interface result, which leaves no control).
  bool create(platform::HWND owner);
  void setCode(const QString& code);
  const QString& code() const { return m_code; }
  bool hasControl() const { return m_control != nullptr; }
  bool busy() const { return m_busy; }
  platform::HWND owner() const { return m_owner; }
  // Runs `function` with one text argument (busy → empty text at once; no control → empty result);
  // errors show the "Qov.Assistant" box owned by the owner window and give an empty result.
  automation::Variant runFunction(const QString& function, const QString& parameter);

 private:
  void destroyControl();
  void reportFailure(automation::HRESULT code, const QString& function);

  platform::HWND m_owner = 0;
  QString m_code;
  QString m_language;
  automation::IControl* m_control = nullptr;
  bool m_busy = false;
};

// The main frame's one holder, process-wide so the page views reach it; the frame creates it at
// start.
ScriptHolder& frameScriptHolder();

}  // namespace component_base
