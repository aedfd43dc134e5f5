/*
 * Raises one pixel metric to a minimum and passes every other through from the base style.
 */
#include "app/framestyle.h"

#include <algorithm>

namespace app {

int FrameStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
  const int base = QProxyStyle::pixelMetric(metric, option, widget);
  // A floor, not a fixed width: a base of 6 gives 8, while 12 stays 12.
  return metric == PM_DockWidgetSeparatorExtent ? std::max(base, kDockSeparatorExtent) : base;
}

}  // namespace app
