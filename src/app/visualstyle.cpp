/*
 * Turns a style number into a palette in two steps: a fixed table gives a background and a text
 * colour, which then replace the window and button colours in a copy of the caller's palette.
 * Roles not set here, such as Base, keep the caller's colours.
 */
#include "app/visualstyle.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

struct Look {
  QColor background;
  QColor text;
};

Look lookOf(int id) {
  const QColor black(Qt::black), white(Qt::white);
  const Look looks[] = {
      {{240, 240, 240}, black}, {{236, 233, 216}, black}, {{236, 233, 216}, black},
      {{222, 231, 246}, black}, {{238, 238, 242}, black}, {{213, 228, 242}, black},
      {{83, 83, 83}, white},    {{229, 233, 238}, black}, {{215, 236, 240}, black}};
  // The table is in id order, so 210 reads entry 0 and 218 entry 8; an id outside that range gets
  // the nearest end.
  return looks[std::clamp(id, kFirstVisualStyle, kLastVisualStyle) - kFirstVisualStyle];
}

// Mixes per channel, with share as the weight of a: white over 83 at 0.45 gives 114.75 + 45.65,
// rounded to 160.
QColor blend(const QColor& a, const QColor& b, double share) {
  auto mix = [share](int x, int y) {
    return static_cast<int>(std::lround(x * share + y * (1 - share)));
  };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

}  // namespace

QPalette visualStylePalette(int id, const QPalette& standard) {
  const Look look = lookOf(id);
  QPalette p = standard;
  p.setColor(QPalette::Window, look.background);
  p.setColor(QPalette::Button, look.background);
  // A colour set without a group lands in all three; the disabled group needs its own text.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, look.text);
    p.setColor(group, QPalette::ButtonText, look.text);
  }
  const QColor muted = blend(look.text, look.background, 0.45);
  p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
  // Text is drawn on Base, not on the window background, so it is muted against Base.
  p.setColor(QPalette::Disabled, QPalette::Text,
             blend(p.color(QPalette::Active, QPalette::Text),
                   p.color(QPalette::Active, QPalette::Base), 0.45));
  return p;
}

}  // namespace app
