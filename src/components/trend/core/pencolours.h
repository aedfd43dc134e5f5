#pragma once
// The colours of a trend's pens (0xRRGGBB), the same on the desktop face and in the browser.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace trend {

inline std::uint32_t penRgb(int i) {
  static constexpr std::uint32_t colours[] = {0xFFD600, 0x00C8FF, 0xFF5A5A,
                                              0x78E664, 0xE678FF, 0xFFA03C};
  return colours[static_cast<std::size_t>(i < 0 ? 0 : i) % std::size(colours)];
}

}  // namespace trend
