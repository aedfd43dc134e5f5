#pragma once
// Posted and sent messages, and timers by id, addressed by window handle.

#include <functional>

#include "platform/wintypes.h"

namespace platform {

// Queues the message for the target's windowProc on the user-interface thread. Thread-safe;
// a message for a target that is gone by delivery time is dropped. Returns false, posting
// nothing, for a target that does not exist (handle 0 among them).
bool postMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers at once when called on the user-interface thread; from another thread it waits
// until the user-interface thread has delivered it. Returns 0 for a target that does not exist.
LRESULT sendMessage(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

// Runs fn on the user-interface thread, after the messages already posted. Thread-safe.
void postTask(std::function<void()> fn);

enum class TimerMode { Repeating, SingleShot };

// Starts (or restarts) timer `id` of the target; each tick delivers WM_TIMER with wParam = id.
bool setTimer(HWND target, UINT id, int milliseconds, TimerMode mode = TimerMode::Repeating);
bool killTimer(HWND target, UINT id);
bool isTimerActive(HWND target, UINT id);
// Milliseconds until the timer's next tick; -1 when it does not run.
int timerRemaining(HWND target, UINT id);
void killAllTimers(HWND target);

}  // namespace platform
