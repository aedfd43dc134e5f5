/*
 * Searches backwards for the newest rising crossing that leaves a full screen after it.
 */
#include "components/measurement/core/scopetrigger.h"

namespace measurement {

std::size_t screenStartFromNewest(std::span<const float> reference, std::size_t points,
                                  bool trigger, double level) {
  const std::size_t n = reference.size();
  if (!trigger || n < points + 1) return points;
  // With 10 samples and 4 points i starts at 6; stopping at 1 keeps i - 1 valid.
  for (std::size_t i = n - points; i >= 1; --i)
    if (reference[i - 1] < level && reference[i] >= level) return n - i;
  return points;
}

}  // namespace measurement
