/*
 * Whole values below 1e15 print as integers, 3.0 as "3"; the rest, infinities included, take 'g'
 * form.
 */
#include "office/workbook/celltext.h"

#include <cmath>

namespace office {

QString numberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return QString::number(static_cast<long long>(value));
  return QString::number(value, 'g', 15);
}

}  // namespace office
