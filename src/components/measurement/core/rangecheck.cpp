#include "components/measurement/core/rangecheck.h"

#include <algorithm>

namespace measurement {

bool RangeCheck::update(double value) {
  const double low = m_limits.low, high = m_limits.high;
  const bool inside = value >= low && value <= high;  // false for NaN and for low > high
  if (!m_known || !m_inRange || !inside) {
    // Coming back needs the hysteresis margin, at most half the band so the middle always counts.
    const double margin = m_known && !m_inRange ? std::clamp(m_limits.hysteresis, 0.0,
                                                             std::max(0.0, (high - low) / 2))
                                                : 0.0;
    m_inRange = value >= low + margin && value <= high - margin;
  }
  m_known = true;
  return m_inRange;
}

}  // namespace measurement
