#pragma once
// The values on the data bus between components, as the bus's calls carry them: the value types
// (the `type` argument of RefreshData), the array codes of RefreshData2, and a REAL value as the
// bits of its integer argument.

#include <bit>
#include <cstdint>

namespace automation {

// Value types on the bus (the `type` argument of RefreshData).
enum BusType : std::int32_t {
  BUS_INT = 0,
  BUS_REAL = 1,
  BUS_TEXT = 4,
  BUS_TEXT2 = 5,
  BUS_REAL7 = 7,
  BUS_REAL8 = 8
};
// Array codes of RefreshData2.
inline constexpr std::int32_t kArrayFloats = 101;
inline constexpr std::int32_t kArrayTexts = 104;

inline float floatFromBits(std::int32_t bits) {
  return std::bit_cast<float>(bits);
}
inline std::int32_t bitsFromFloat(float value) {
  return std::bit_cast<std::int32_t>(value);
}

}  // namespace automation
