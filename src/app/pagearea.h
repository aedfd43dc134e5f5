#pragma once
// The main window's page area: the page frames stacked behind one row of tabs. The current page
// fills the area; the others wait hidden (their OpenGL windows cost nothing until shown). Adding
// and removing pages is linear in their number.

#include <QWidget>
#include <functional>
#include <unordered_map>
#include <vector>

class QStackedWidget;

namespace app {

class PageTabs;

class PageArea : public QWidget {
 public:
  explicit PageArea(QWidget* parent);
  ~PageArea() override;

  // The parent to create page frames under. Created there, a page is never moved between
  // windows: moving makes the OpenGL window of its design view initialise at once, which costs
  // milliseconds per page; hidden in place, it waits until the page is first shown.
  QWidget* pageParent() const;
  // Adds a page frame as the last tab (the page area owns it from then on); the tab shows the
  // frame's window title.
  void addPage(QWidget* page);
  // Takes the page to another place of the row (a closed page made again where it was).
  void movePage(QWidget* page, int index);
  const std::vector<QWidget*>& pages() const { return m_pages; }
  // The current page: the shown one; the first page while none was shown yet.
  QWidget* currentPage() const;
  void setCurrentPage(QWidget* page);
  // The page after the current one in tab order (the first after the last).
  void activateNextPage();
  // Deletes every page, the last first (each page's removal is then constant time).
  void deleteAllPages();
  PageTabs* tabs() const { return m_tabs; }
  // The close button: asks `confirmClose`, then the page itself; a page that agrees leaves at
  // once and the page in its place comes forward.
  void closeCurrentPage();
  // Asked before the close button closes the current page; false keeps it.
  std::function<bool(QWidget* page)> confirmClose;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int indexOf(const QObject* page) const;
  void removePage(QObject* page);

  PageTabs* m_tabs;
  QStackedWidget* m_stack;
  std::vector<QWidget*> m_pages;
  std::unordered_map<const QObject*, int> m_indexOf;  // tab index of each page
  bool m_switching = false;
};

}  // namespace app
