#pragma once
// One category of the ribbon: its panels side by side. When the window is too narrow for all of
// them, panels collapse from the right into a button that drops their commands down, as ribbon
// panels do, so the category never needs a scroll bar.

#include <QWidget>
#include <vector>

class QAction;
class QToolButton;

namespace app {

class RibbonCategory : public QWidget {
 public:
  explicit RibbonCategory(QWidget* parent);
  // Adds a panel. `actions` (nullptr: a separator) fill its collapsed form; a panel without
  // actions always keeps its full form.
  void addPanel(QWidget* panel, const QString& title, const std::vector<QAction*>& actions);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Whether panel `index` is shown in its collapsed form.
  bool isCollapsed(int index) const;
  int panelCount() const { return static_cast<int>(m_panels.size()); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Panel {
    QWidget* full;
    QToolButton* collapsed;  // nullptr: cannot collapse
  };
  void arrange();
  std::vector<Panel> m_panels;
};

}  // namespace app
