#include "app/pagearea.h"

#include <QEvent>
#include <QLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/pagetabs.h"

namespace app {

PageArea::PageArea(QWidget* parent)
    : QWidget(parent), m_tabs(new PageTabs(this)), m_stack(new QStackedWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_tabs);
  layout->addWidget(m_stack, 1);
  m_tabs->onTabClicked = [this](int index) {
    setCurrentPage(m_pages.at(static_cast<size_t>(index)));
  };
  m_tabs->onCloseClicked = [this] { closeCurrentPage(); };
}

void PageArea::closeCurrentPage() {
  // The page decides about its own close request (and deletes itself when it agrees).
  QWidget* page = m_stack->currentWidget();
  if (!page || (confirmClose && !confirmClose(page)) || !page->close()) return;
  // Closed, the page is only waiting to be deleted: it leaves the tabs now, and the page that
  // moves into its place (or the new last page) comes forward.
  const int index = indexOf(page);
  m_stack->removeWidget(page);
  removePage(page);
  if (index >= 0 && !m_pages.empty())
    setCurrentPage(m_pages[std::min(static_cast<size_t>(index), m_pages.size() - 1)]);
}

PageArea::~PageArea() {
  deleteAllPages();
}

QWidget* PageArea::pageParent() const {
  return m_stack;
}

void PageArea::addPage(QWidget* page) {
  m_indexOf[page] = static_cast<int>(m_pages.size());
  m_pages.push_back(page);
  m_stack->addWidget(page);
  m_tabs->insertTab(m_tabs->count(), page->windowTitle());
  page->installEventFilter(this);
  QObject::connect(page, &QObject::destroyed, this, [this](QObject* gone) { removePage(gone); });
}

QWidget* PageArea::currentPage() const {
  return m_stack->currentWidget();
}

void PageArea::setCurrentPage(QWidget* page) {
  const int index = indexOf(page);
  if (index < 0) return;
  m_switching = true;
  m_stack->setCurrentWidget(page);
  page->show();  // a page hidden while it was loaded
  m_switching = false;
  m_tabs->setCurrent(index);
}

void PageArea::activateNextPage() {
  if (m_pages.empty()) return;
  const int next = (indexOf(currentPage()) + 1) % static_cast<int>(m_pages.size());
  setCurrentPage(m_pages[static_cast<size_t>(next)]);
}

void PageArea::deleteAllPages() {
  if (m_pages.empty()) return;
  // One page at a time, the stack would search its layout and its children for each page, and
  // show another page after each current one. A new stack takes over, and the old one goes with
  // its pages in one sweep.
  m_pages.clear();
  m_indexOf.clear();
  while (m_tabs->count() > 0) m_tabs->removeTab(m_tabs->count() - 1);
  QStackedWidget* old = m_stack;
  m_stack = new QStackedWidget(this);
  delete layout()->replaceWidget(old, m_stack);  // the old item is ours to delete
  old->hide();
  delete old;
}

int PageArea::indexOf(const QObject* page) const {
  auto it = m_indexOf.find(page);
  return it == m_indexOf.end() ? -1 : it->second;
}

void PageArea::movePage(QWidget* page, int index) {
  const int from = indexOf(page);
  if (from < 0 || index < 0 || index >= static_cast<int>(m_pages.size()) || from == index) return;
  m_pages.erase(m_pages.begin() + from);
  m_pages.insert(m_pages.begin() + index, page);
  for (size_t i = 0; i < m_pages.size(); ++i) m_indexOf[m_pages[i]] = static_cast<int>(i);
  m_tabs->removeTab(from);
  m_tabs->insertTab(index, page->windowTitle());
  if (QWidget* shown = m_stack->currentWidget()) m_tabs->setCurrent(indexOf(shown));
}

void PageArea::removePage(QObject* page) {
  const int index = indexOf(page);
  if (index < 0) return;
  m_indexOf.erase(page);
  m_pages.erase(m_pages.begin() + index);
  for (size_t i = static_cast<size_t>(index); i < m_pages.size(); ++i)
    m_indexOf[m_pages[i]] = static_cast<int>(i);
  m_tabs->removeTab(index);
  if (QWidget* shown = m_stack->currentWidget()) m_tabs->setCurrent(indexOf(shown));
}

bool PageArea::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowTitleChange:
      m_tabs->setTabTitle(indexOf(watched), static_cast<QWidget*>(watched)->windowTitle());
      break;
    case QEvent::ZOrderChange:
      // Raising a page's window (the page-change event, the project pane) brings its tab forward.
      if (!m_switching) setCurrentPage(static_cast<QWidget*>(watched));
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace app
