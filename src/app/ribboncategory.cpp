#include "app/ribboncategory.h"

#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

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
  auto* collapsed = new QToolButton(this);
  // Two lines, as collapsed ribbon panels show their title: half the width.
  QString text = title;
  const qsizetype middle = text.size() / 2;
  const qsizetype before = text.lastIndexOf(u' ', middle), after = text.indexOf(u' ', middle);
  const qsizetype at = before < 0                          ? after
                       : after < 0                         ? before
                       : middle - before <= after - middle ? before
                                                           : after;
  if (at > 0) text[at] = u'\n';
  collapsed->setText(text);
  collapsed->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (!actions.empty()) {
    collapsed->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(collapsed);
    for (QAction* a : actions) {
      if (a)
        menu->addAction(a);
      else
        menu->addSeparator();
    }
    collapsed->setMenu(menu);
  } else {
    const int index = static_cast<int>(m_panels.size());
    QObject::connect(collapsed, &QToolButton::clicked, this, [this, index] { popUp(index); });
  }
  collapsed->hide();
  m_panels.push_back({panel, collapsed, actions.empty()});
  updateGeometry();
}

void RibbonCategory::popUp(int index) {
  Panel& p = m_panels.at(static_cast<size_t>(index));
  if (m_popup) return;
  // The panel itself drops down: its fields (the size boxes) have no menu form.
  m_popup = new QFrame(this, Qt::Popup);
  m_popup->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(m_popup);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(p.full);
  p.full->show();
  m_popup->installEventFilter(this);
  m_popup->adjustSize();
  m_popup->move(p.collapsed->mapToGlobal(QPoint(0, p.collapsed->height())));
  m_popup->show();
}

bool RibbonCategory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_popup && event->type() == QEvent::Hide) {
    // Closed: the panel comes back to the category, where arrange() shows it or not.
    for (Panel& p : m_panels)
      if (p.full->parent() == m_popup) p.full->setParent(this);
    m_popup->deleteLater();
    m_popup = nullptr;
    arrange();
  }
  return QWidget::eventFilter(watched, event);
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
  return !p.collapsed->isHidden();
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
  // Panels whose commands drop down as a menu go first, from the right; a panel that can only
  // drop down itself goes last, since its fields are then a click further away.
  for (bool popsUp : {false, true})
    for (int i = n - 1; i >= 0 && total() > width(); --i)
      if (m_panels[static_cast<size_t>(i)].popsUp == popsUp)
        collapse[static_cast<size_t>(i)] = true;
  // Collapsing a wide panel may leave room for narrower ones collapsed before it: they open
  // again from the left while they fit.
  for (int i = 0; i < n; ++i) {
    if (!collapse[static_cast<size_t>(i)]) continue;
    collapse[static_cast<size_t>(i)] = false;
    if (total() > width()) collapse[static_cast<size_t>(i)] = true;
  }
  const int h = height() - 2 * kMargin;
  int x = kMargin;
  for (int i = 0; i < n; ++i) {
    const Panel& p = m_panels[static_cast<size_t>(i)];
    const bool c = collapse[static_cast<size_t>(i)];
    QWidget* shown = c ? static_cast<QWidget*>(p.collapsed) : p.full;
    p.collapsed->setVisible(c);
    if (p.full->parent() != m_popup) p.full->setVisible(!c);
    const int w = widthOf(i);
    if (shown->parent() == this) shown->setGeometry(x, kMargin, w, h);
    x += w + kSpacing;
  }
}

}  // namespace app
