/*
 * Lays out ribbon panels in one row and swaps panels for drop-down buttons, from the right, when
 * the width is too small. addPanel() prepares both forms, and each resize runs arrange(), which
 * decides afresh which form is shown.
 */
#include "app/ribboncategory.h"

#include <QMenu>
#include <QToolButton>

namespace app {

namespace {
constexpr int kMargin = 2, kSpacing = 4;
}  // namespace

RibbonCategory::RibbonCategory(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void RibbonCategory::addPanel(QWidget* panel, const QString& title,
                              const std::vector<QAction*>& actions) {
  panel->setParent(this);
  QToolButton* collapsed = nullptr;
  // Without actions there is no button, and the panel keeps its full form at any width.
  if (!actions.empty()) {
    collapsed = new QToolButton(this);
    // Two lines, as collapsed ribbon panels show their title: half the width.
    QString text = title;
    const qsizetype middle = text.size() / 2;
    const qsizetype before = text.lastIndexOf(u' ', middle), after = text.indexOf(u' ', middle);
    // The space nearest the middle becomes the line break, the earlier one on a tie. In "Работа с
    // проектом Stendor" the middle is 12 and the spaces around it are at 8 and 17, so it breaks at
    // 8. A single word gives −1 and stays whole.
    const qsizetype at = before < 0                          ? after
                         : after < 0                         ? before
                         : middle - before <= after - middle ? before
                                                             : after;
    if (at > 0) text[at] = u'\n';
    collapsed->setText(text);
    collapsed->setToolButtonStyle(Qt::ToolButtonTextOnly);
    collapsed->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(collapsed);
    for (QAction* a : actions) {
      if (a)
        menu->addAction(a);
      else
        menu->addSeparator();
    }
    collapsed->setMenu(menu);
    collapsed->hide();
  }
  m_panels.push_back({panel, collapsed});
  updateGeometry();
}

QSize RibbonCategory::sizeHint() const {
  int width = 2 * kMargin, height = 0;
  for (const Panel& p : m_panels) {
    // Full forms are measured even while collapsed, so the height does not jump when panels
    // collapse.
    const QSize s = p.full->sizeHint();
    width += s.width() + kSpacing;
    height = std::max(height, s.height());
  }
  return {width, height + 2 * kMargin};
}

// Any width will do: what does not fit collapses.
QSize RibbonCategory::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

bool RibbonCategory::isCollapsed(int index) const {
  const Panel& p = m_panels.at(static_cast<size_t>(index));
  // isHidden() reads the button's own flag, so the answer also holds while the category's tab is
  // not shown.
  return p.collapsed && !p.collapsed->isHidden();
}

void RibbonCategory::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void RibbonCategory::arrange() {
  const int n = static_cast<int>(m_panels.size());
  std::vector<bool> collapse(static_cast<size_t>(n), false);
  auto widthOf = [&](int i) {
    const Panel& p = m_panels[static_cast<size_t>(i)];
    return (collapse[static_cast<size_t>(i)] ? p.collapsed : p.full)->sizeHint().width();
  };
  auto total = [&] {
    int w = 2 * kMargin;
    for (int i = 0; i < n; ++i) w += widthOf(i) + kSpacing;
    return w;
  };
  // The total is measured again after each collapse. Full widths of 100 and 60 need 172 pixels; at
  // 160, collapsing the last panel to 40 gives 152 and the first stays full. Panels without a
  // button are passed over, so widthOf() never meets a null one.
  for (int i = n - 1; i >= 0 && total() > width(); --i)
    if (m_panels[static_cast<size_t>(i)].collapsed) collapse[static_cast<size_t>(i)] = true;
  const int h = height() - 2 * kMargin;
  int x = kMargin;
  for (int i = 0; i < n; ++i) {
    const Panel& p = m_panels[static_cast<size_t>(i)];
    const bool c = collapse[static_cast<size_t>(i)];
    QWidget* shown = c ? static_cast<QWidget*>(p.collapsed) : p.full;
    if (p.collapsed) p.collapsed->setVisible(c);
    p.full->setVisible(!c);
    const int w = widthOf(i);
    shown->setGeometry(x, kMargin, w, h);
    x += w + kSpacing;
  }
}

}  // namespace app
