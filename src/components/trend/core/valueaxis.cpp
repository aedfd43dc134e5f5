/*
 * Picks round label steps for a value range and lists their multiples; an empty or non-finite
 * range gives step 0 and so no labels.
 */
#include "valueaxis.h"

#include <cmath>

namespace trend {

double valueStep(double low, double high, int maxTicks) {
  const double span = high - low;
  if (!(span > 0) || !std::isfinite(span) || maxTicks < 1) return 0;
  const double rough = span / maxTicks;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // For 0 to 100 and 6 ticks, rough is 16.7 and power 10; 1 × 10 is too small, so the step is 20.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

std::vector<double> valueTicks(double low, double high, int maxTicks) {
  std::vector<double> ticks;
  const double step = valueStep(low, high, maxTicks);
  if (!(step > 0)) return ticks;
  for (double k = std::ceil(low / step); k * step <= high + step * 1e-9; ++k) {
    const double v = k * step;
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    if (ticks.size() > static_cast<std::size_t>(maxTicks) + 1) break;
  }
  return ticks;
}

}  // namespace trend
