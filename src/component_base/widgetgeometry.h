#pragma once
// A host may write any 32-bit value into a component's geometry properties; the component keeps
// it, but what reaches Qt stays within the widget size limit, where Qt's int arithmetic
// (left + width) cannot overflow.

#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace component_base {

inline int toExtent(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, QWIDGETSIZE_MAX));
}
inline int toCoordinate(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

}  // namespace component_base
