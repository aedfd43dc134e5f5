#pragma once
// The tab row of the pages: one tab per page, drawn by the widget style, scrolled by its arrows
// or the wheel, with one close button for the current page. Adding, renaming and removing a tab
// costs the same however many pages there are, so a project of thousands of pages opens in
// linear time (a QTabBar lays out every tab again on each insertion).

#include <QWidget>
#include <functional>
#include <vector>

class QToolButton;

namespace app {

class PageTabs : public QWidget {
 public:
  explicit PageTabs(QWidget* parent);

  void insertTab(int index, const QString& title);
  void removeTab(int index);
  void setTabTitle(int index, const QString& title);
  void setCurrent(int index);
  int current() const { return m_current; }
  int count() const { return static_cast<int>(m_tabs.size()); }
  QString title(int index) const { return m_tabs.at(static_cast<size_t>(index)).title; }
  // The tab under a point of the row, −1 for none.
  int tabAt(QPoint point) const;
  // The rectangle of a tab while it is scrolled into view (empty otherwise).
  QRect tabRect(int index) const;

  std::function<void(int)> onTabClicked;
  std::function<void()> onCloseClicked;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Tab {
    QString title;
    int width;
  };
  int widthFor(const QString& title) const;
  int tabsRight() const;  // where the buttons start
  void scrollBy(int tabs);
  void ensureCurrentVisible();
  void updateButtons();

  std::vector<Tab> m_tabs;
  long long m_totalWidth = 0;
  int m_current = -1;
  int m_first = 0;  // the first tab in view
  QToolButton* m_left;
  QToolButton* m_right;
  QToolButton* m_close;
};

}  // namespace app
