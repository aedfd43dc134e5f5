#pragma once
// The colour editor of the grid: a swatch that drops down a palette and "Другие цвета...", which
// opens the colour dialog. There is no free text.

#include <QColor>
#include <QToolButton>
#include <functional>

namespace propertygrid {

class ColourButton : public QToolButton {
 public:
  explicit ColourButton(QWidget* parent = nullptr);
  QColor colour() const { return m_colour; }
  void setColour(const QColor& colour);
  // Called once the user picked a colour (from the palette or the dialog).
  void setOnPicked(std::function<void()> picked) { m_picked = std::move(picked); }
  // The dialog's answer; replaced by tests, which cannot answer a modal dialog.
  static void setDialog(std::function<QColor(const QColor& initial, QWidget* parent)> dialog);

 private:
  void pick(const QColor& colour);
  QColor m_colour;
  std::function<void()> m_picked;
};

}  // namespace propertygrid
