#pragma once
// The program's script host: the main frame's script holder, and the real dialogs that InputBox and
// MsgBox of every script show on the desktop (headless runs keep the message-box service).

#include "platform/wintypes.h"

namespace script {
class ScriptUi;
}

namespace app {

// InputBox as a QInputDialog over the active window (title, prompt, proposed text; Cancel gives
// nothing), MsgBox through the message-box service.
script::ScriptUi& dialogScriptUi();

// At the frame's start. A program without a script control still starts: its holder has none and
// the commands that ask through it do nothing.
void startScriptHost(platform::HWND frame);

}  // namespace app
