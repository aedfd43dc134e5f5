#pragma once
// Anything that owns a window handle and receives posted, sent and timer messages.

#include "platform/wintypes.h"

class QObject;

namespace platform {

// Registers itself under a fresh handle on construction and unregisters on destruction, so a
// message for a destroyed target is dropped and isWindow() turns false. Create and destroy targets
// on the user-interface thread only.
class MessageTarget {
 public:
  MessageTarget();
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  HWND handle() const { return m_handle; }
  int controlId() const { return m_controlId; }
  void setControlId(int id) { m_controlId = id; }

  // The one handler for every message addressed to this target (posted, sent, WM_TIMER).
  virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // The Qt object behind the target, if any (widgets use it for parent/child and geometry).
  virtual QObject* qobject() { return nullptr; }

 private:
  HWND m_handle;
  int m_controlId = 0;
};

// True while a target with this handle exists. Safe from any thread.
bool isWindow(HWND handle);

// The live target with this handle, or null. Use it on the user-interface thread only.
MessageTarget* targetFromHandle(HWND handle);

}  // namespace platform
