#pragma once
// COLORREF values (0x00BBGGRR, red in the lowest byte) as Qt colours.

#include <QColor>
#include <cstdint>

namespace views {

inline QColor fromColorRef(std::uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace views
