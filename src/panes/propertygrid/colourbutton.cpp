/*
 * Offers a fixed palette and a colour dialog in a drop-down menu. Both routes end in pick, which
 * shows the colour and then notifies the owner, while setColour alone shows it silently, so
 * loading a value does not count as an edit.
 */
#include "panes/propertygrid/colourbutton.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace propertygrid {

namespace {

// Returns a reference to one static function shared by all buttons, so setDialog also affects
// buttons that already exist.
std::function<QColor(const QColor&, QWidget*)>& dialog() {
  static std::function<QColor(const QColor&, QWidget*)> d = [](const QColor& initial,
                                                               QWidget* parent) {
    return QColorDialog::getColor(initial, parent);
  };
  return d;
}

QIcon swatch(const QColor& colour) {
  QPixmap p(16, 12);
  p.fill(colour);
  // The one-pixel outline reaches one pixel past the given size, so 15 by 11 frames the full 16 by
  // 12 pixmap.
  QPainter(&p).drawRect(0, 0, 15, 11);
  return QIcon(p);
}

}  // namespace

void ColourButton::setDialog(std::function<QColor(const QColor&, QWidget*)> d) {
  dialog() = std::move(d);
}

ColourButton::ColourButton(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setAutoFillBackground(true);
  auto* menu = new QMenu(this);
  static const Qt::GlobalColor palette[] = {
      Qt::black,    Qt::white,   Qt::darkGray,    Qt::gray,   Qt::lightGray, Qt::red,
      Qt::darkRed,  Qt::green,   Qt::darkGreen,   Qt::blue,   Qt::darkBlue,  Qt::cyan,
      Qt::darkCyan, Qt::magenta, Qt::darkMagenta, Qt::yellow, Qt::darkYellow};
  for (Qt::GlobalColor g : palette) {
    const QColor c(g);
    menu->addAction(swatch(c), c.name(), this, [this, c] { pick(c); });
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("Другие цвета..."), this, [this] {
    const QColor c = dialog()(m_colour, this);
    // A cancelled dialog returns an invalid colour, which changes nothing.
    if (c.isValid()) pick(c);
  });
  setMenu(menu);
}

void ColourButton::setColour(const QColor& colour) {
  m_colour = colour;
  setIcon(swatch(colour));
  setText(QStringLiteral("%1, %2, %3").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}

void ColourButton::pick(const QColor& colour) {
  // The colour is set first because the callback's receiver reads it through colour().
  setColour(colour);
  if (m_picked) m_picked();
}

}  // namespace propertygrid
