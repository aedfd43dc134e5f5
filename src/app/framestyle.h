#pragma once
// The main window's own style: the application's style with dock separators wide enough to grab.

#include <QProxyStyle>

namespace app {

class FrameStyle : public QProxyStyle {
 public:
  // Wide enough to hit with the mouse without hunting for it, narrow enough not to show as a gap.
  static constexpr int kDockSeparatorExtent = 8;

  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace app
