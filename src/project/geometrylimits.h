#pragma once
// Bounds for coordinates that come from outside (project files, component declarations): they are
// clamped to ±kGeometryLimit units before any arithmetic, so sums and differences of a few of them
// stay far inside the 32-bit range; what is computed from stored rectangles saturates.

#include <cmath>
#include <cstdint>
#include <limits>

namespace project {

inline constexpr std::int32_t kGeometryLimit = 1'000'000;

constexpr std::int32_t saturatedInt(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

constexpr std::int32_t clampedGeometry(std::int64_t v) {
  return static_cast<std::int32_t>(v < -kGeometryLimit ? -kGeometryLimit
                                                       : (v > kGeometryLimit ? kGeometryLimit : v));
}

// A float coordinate as a whole unit: truncated toward zero, clamped, NaN as 0.
inline std::int32_t geometryFromFloat(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -kGeometryLimit) return -kGeometryLimit;
  if (v >= kGeometryLimit) return kGeometryLimit;
  return static_cast<std::int32_t>(v);
}

}  // namespace project
