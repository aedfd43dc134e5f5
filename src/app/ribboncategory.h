#pragma once
// One category of the ribbon: its panels side by side. When the window is too narrow for all of
// them, panels collapse from the right into a button that drops their commands down, as ribbon
// panels do, so the category never needs a scroll bar. A panel whose fields have no menu form
// drops itself down instead.

#include <QWidget>
#include <vector>

class QAction;
class QFrame;
class QToolButton;

namespace app {

class RibbonCategory : public QWidget {
 public:
  explicit RibbonCategory(QWidget* parent);
  // Adds a panel. `actions` (nullptr: a separator) fill its collapsed form; a panel without
  // actions drops down whole from its collapsed button.
  void addPanel(QWidget* panel, const QString& title, const std::vector<QAction*>& actions);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Whether panel `index` is shown in its collapsed form.
  bool isCollapsed(int index) const;
  int panelCount() const { return static_cast<int>(m_panels.size()); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Panel {
    QWidget* full;
    QToolButton* collapsed;
    bool popsUp;  // collapsed, the panel itself drops down (it has no menu form)
  };
  void arrange();
  // Shows the full panel under its collapsed button until the popup closes.
  void popUp(int index);
  std::vector<Panel> m_panels;
  QFrame* m_popup = nullptr;
};

}  // namespace app
