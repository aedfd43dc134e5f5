#pragma once
// The small set of window-system value types the host and the components share.

#include <cstdint>

namespace platform {

// A window handle: 32-bit, non-zero for a live window, never reused while the process lives.
using HWND = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_CLOSE = 0x0010;
// A command by id (low 16 bits of wParam), posted to the main frame by views and panes.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
// User messages are numbered from here, exactly as the host and the components agree on them.
inline constexpr UINT WM_USER = 0x0400;

// Control ids of component windows start here; the record index is added.
inline constexpr int kFirstComponentControlId = 34000;
inline constexpr int kLastComponentControlId = 99535;

}  // namespace platform
