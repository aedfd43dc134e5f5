#pragma once
// The palettes of the visual styles (commands 210 … 218): tints of one widget style.

#include <QPalette>

namespace app {

constexpr int kFirstVisualStyle = 210, kLastVisualStyle = 218;

// The palette of a style, built on the widget style's own palette. Disabled text is a blend of the
// text and its background, so a disabled control never looks enabled, in light and dark looks.
QPalette visualStylePalette(int id, const QPalette& standard);

}  // namespace app
