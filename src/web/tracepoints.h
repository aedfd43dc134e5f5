#pragma once
// A trace made small enough for a browser to draw at a face's width: at most `maxPoints`
// values. A longer trace keeps each stretch's smallest and largest value in their order, so a
// peak or a spike one sample wide still shows.

#include <span>
#include <vector>

namespace web {

inline constexpr int kMaxTracePoints = 512;

std::vector<float> tracePoints(std::span<const float> values, int maxPoints = kMaxTracePoints);

}  // namespace web
