/*
 * Keeps the title and measured width of each tab and paints the row from the first tab in view, so
 * scrolling only moves that index. Painting and hit testing walk the same stored widths, and their
 * running total decides whether the arrows appear. A click on a tab or on the close button changes
 * no tab here: it calls a callback, and the owner answers with setCurrent() or removeTab(). Code
 * that changes a width must keep the total in step and then call updateButtons().
 */
#include "app/pagetabs.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace app {

namespace {
constexpr int kMaxTabWidth = 240;
}  // namespace

PageTabs::PageTabs(QWidget* parent)
    : QWidget(parent),
      m_left(new QToolButton(this)),
      m_right(new QToolButton(this)),
      m_close(new QToolButton(this)) {
  m_left->setArrowType(Qt::LeftArrow);
  m_right->setArrowType(Qt::RightArrow);
  m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  m_close->setToolTip(QStringLiteral("Закрыть"));
  for (QToolButton* b : {m_left, m_right, m_close}) {
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  QObject::connect(m_left, &QToolButton::clicked, this, [this] { scrollBy(-1); });
  QObject::connect(m_right, &QToolButton::clicked, this, [this] { scrollBy(1); });
  QObject::connect(m_close, &QToolButton::clicked, this, [this] {
    if (onCloseClicked) onCloseClicked();
  });
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  updateButtons();
}

// The style's tab space is counted once for each side of the title. With a space of 24, a title of
// 100 pixels makes a tab of 148, and one of 300 is held at 240 and elided when painted.
int PageTabs::widthFor(const QString& title) const {
  const int padding = 2 * style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
  return std::min(kMaxTabWidth, fontMetrics().horizontalAdvance(title) + padding);
}

void PageTabs::insertTab(int index, const QString& title) {
  index = std::clamp(index, 0, count());
  const Tab tab{title, widthFor(title)};
  m_tabs.insert(m_tabs.begin() + index, tab);
  m_totalWidth += tab.width;
  // The same tab stays current: with tab 2 current, an insertion at 1 makes it 3. In an empty row
  // −1 becomes 0, so the first tab is current at once.
  if (m_current >= index) ++m_current;
  if (m_current < 0) m_current = 0;
  updateButtons();
  update();
}

void PageTabs::removeTab(int index) {
  if (index < 0 || index >= count()) return;
  m_totalWidth -= m_tabs[static_cast<size_t>(index)].width;
  m_tabs.erase(m_tabs.begin() + index);
  // A tab removed before the current one shifts it left. When the current tab itself goes, the
  // next one slides into its index, or the left neighbour takes over if it was the last; removing
  // the only tab leaves −1.
  if (m_current > index || m_current >= count()) --m_current;
  m_first = std::clamp(m_first, 0, std::max(0, count() - 1));
  updateButtons();
  update();
}

void PageTabs::setTabTitle(int index, const QString& title) {
  // PageArea passes −1 for a page it does not list, so such an index must be ignored.
  if (index < 0 || index >= count()) return;
  Tab& tab = m_tabs[static_cast<size_t>(index)];
  if (tab.title == title) return;
  m_totalWidth -= tab.width;
  tab = {title, widthFor(title)};
  m_totalWidth += tab.width;
  updateButtons();
  update();
}

void PageTabs::setCurrent(int index) {
  if (index < 0 || index >= count()) return;
  m_current = index;
  ensureCurrentVisible();
  update();
}

int PageTabs::tabsRight() const {
  int right = width() - m_close->width();
  // isVisibleTo() also answers correctly while the row itself is not shown yet. Both arrows share
  // one visibility, so testing the left one is enough.
  if (m_left->isVisibleTo(this)) right -= m_left->width() + m_right->width();
  return right;
}

QRect PageTabs::tabRect(int index) const {
  if (index < m_first || index >= count()) return {};
  int x = 0;
  for (int i = m_first; i < index; ++i) {
    x += m_tabs[static_cast<size_t>(i)].width;
    if (x >= tabsRight()) return {};
  }
  return QRect(x, 0, m_tabs[static_cast<size_t>(index)].width, height());
}

int PageTabs::tabAt(QPoint point) const {
  int x = 0;
  for (int i = m_first; i < count() && x < tabsRight(); ++i) {
    const int w = m_tabs[static_cast<size_t>(i)].width;
    if (point.x() >= x && point.x() < x + w) return i;
    x += w;
  }
  return -1;
}

void PageTabs::scrollBy(int tabs) {
  // Only the view moves; the current tab may scroll out of sight until setCurrent() or a resize
  // brings it back.
  m_first = std::clamp(m_first + tabs, 0, std::max(0, count() - 1));
  update();
}

void PageTabs::ensureCurrentVisible() {
  if (m_current < 0) return;
  if (m_current < m_first) m_first = m_current;
  // Move the first tab right until the current one ends inside the row.
  auto endOfCurrent = [this] {
    long long x = 0;
    for (int i = m_first; i <= m_current; ++i) x += m_tabs[static_cast<size_t>(i)].width;
    return x;
  };
  long long end = endOfCurrent();
  // Each step drops one width from the sum instead of adding all again. With tabs of 100 pixels,
  // 250 pixels of room, tab 4 current and tab 0 first, the end goes 500, 400, 300, 200 and tab 3
  // becomes the first. A current tab wider than the room stops the loop as the first tab.
  while (m_first < m_current && end > tabsRight()) {
    end -= m_tabs[static_cast<size_t>(m_first)].width;
    ++m_first;
  }
}

void PageTabs::updateButtons() {
  const int h = sizeHint().height();
  // The buttons are squares of the row's height, and only the close button is always there, so the
  // arrows appear when the tabs do not fit beside it. Visibility is set before the loop below,
  // which skips hidden buttons.
  const bool overflow = m_totalWidth > width() - h;
  m_left->setVisible(overflow);
  m_right->setVisible(overflow);
  m_close->setEnabled(count() > 0);
  int x = width();
  for (QToolButton* b : {m_close, m_right, m_left}) {
    if (b->isHidden()) continue;
    x -= h;
    b->setGeometry(x, 0, h, h);
  }
}

QSize PageTabs::sizeHint() const {
  const int vspace = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, nullptr, this);
  return {kMaxTabWidth, fontMetrics().height() + vspace};
}

QSize PageTabs::minimumSizeHint() const {
  // No minimum width, so a long row of tabs never forces the window wider.
  return {0, sizeHint().height()};
}

void PageTabs::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionTabBarBase base;
  base.initFrom(this);
  base.rect = QRect(0, height() - 2, width(), 2);
  base.selectedTabRect = tabRect(m_current);
  p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
  const int right = tabsRight();
  int x = 0;
  for (int i = m_first; i < count() && x < right; ++i) {
    const Tab& tab = m_tabs[static_cast<size_t>(i)];
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.rect = QRect(x, 0, tab.width, height());
    // The position counts from the whole row, not from the first tab in view, so a scrolled row
    // does not draw a middle tab as the beginning.
    opt.position = count() == 1       ? QStyleOptionTab::OnlyOneTab
                   : i == 0           ? QStyleOptionTab::Beginning
                   : i == count() - 1 ? QStyleOptionTab::End
                                      : QStyleOptionTab::Middle;
    if (i == m_current) opt.state |= QStyle::State_Selected;
    // The style keeps one tab space around the text; only a title cut to the widest tab elides.
    const int textWidth = tab.width - style()->pixelMetric(QStyle::PM_TabBarTabHSpace);
    opt.text = fontMetrics().elidedText(tab.title, Qt::ElideRight, std::max(textWidth, 0));
    p.drawControl(QStyle::CE_TabBarTab, opt);
    x += tab.width;
  }
}

void PageTabs::mousePressEvent(QMouseEvent* event) {
  const int index = tabAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index >= 0 && onTabClicked) onTabClicked(index);
}

void PageTabs::wheelEvent(QWheelEvent* event) {
  scrollBy(event->angleDelta().y() > 0 ? -1 : 1);
}

void PageTabs::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateButtons();
  ensureCurrentVisible();
}

// A new font or style changes every tab's width.
void PageTabs::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange) return;
  m_totalWidth = 0;
  // The inner assignment stores the new width, and the same value is added to the total, which was
  // reset just before.
  for (Tab& tab : m_tabs) m_totalWidth += tab.width = widthFor(tab.title);
  updateButtons();
}

}  // namespace app
