#pragma once
// The timers of the host's window handle, in one place so no two parts pick the same id.

#include "platform/wintypes.h"

namespace app::timer {

inline constexpr platform::UINT kTitle = 9;
inline constexpr platform::UINT kAutosave = 18;
inline constexpr platform::UINT kStandaloneStart = 23;
inline constexpr platform::UINT kPageCheck = 27;
inline constexpr platform::UINT kShowWindow = 29;
inline constexpr platform::UINT kDde = 31;
inline constexpr platform::UINT kChannels = 33;
// While a project runs: shelved alarms whose time has come return without waiting for a value.
inline constexpr platform::UINT kAlarmShelving = 35;

inline constexpr int kAutosaveMs = 300000;
inline constexpr int kAlarmShelvingMs = 500;

}  // namespace app::timer
