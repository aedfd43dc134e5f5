#pragma once
// COLORREF values (0x00BBGGRR, red in the lowest byte) as Qt colours.

#include <QColor>
#include <cstdint>

namespace views {

inline QColor fromColorRef(std::uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

inline std::uint32_t toColorRef(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
         static_cast<std::uint32_t>(c.blue()) << 16;
}

}  // namespace views
