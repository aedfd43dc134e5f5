#pragma once
// The value axis's labels: round steps (1, 2 or 5 times a power of ten) within a range.

#include <vector>

namespace trend {

// The step that gives at most `maxTicks` labels over [low, high].
double valueStep(double low, double high, int maxTicks);
// The multiples of that step within [low, high], each rounded to the step (no 1.7e-17 for 0).
std::vector<double> valueTicks(double low, double high, int maxTicks);

}  // namespace trend
