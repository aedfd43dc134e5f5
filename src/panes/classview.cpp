/*
 * Keeps the component library as plain nodes, shows a filtered copy of them in the tree widget,
 * and turns a chosen leaf into a drag or a double-click callback. rebuild fills m_full and
 * applyFilter copies it into the widget, whose items point back at those nodes; entryOf follows
 * that link to the library entry. Typing stores the filter text and starts a timer, and the tree
 * is refilled when the timer message reaches windowProc. The session's drag state holds the entry
 * from beginDrag until a view clears it or startDrag ends.
 */
#include "panes/classview.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

#include "platform/messages.h"
#include "project/library.h"
#include "project/session.h"
#include "views/render/componenticon.h"

namespace panes {

// The lambda keeps a reference to `filter`, so the string must live as long as the box can change.
// CClassView calls this before its m_filter is constructed, so the body may bind the reference but
// not read or write the string.
QLineEdit* makeFilterBox(platform::Window* pane, platform::UINT timer, QString& filter) {
  auto* box = new QLineEdit(pane);
  box->setFixedHeight(21);
  box->setClearButtonEnabled(true);
  QObject::connect(box, &QLineEdit::textChanged, pane, [pane, timer, &filter](const QString& text) {
    filter = text.toLower();
    // Restarting the timer merges quick typing: changes at 0 and 300 ms give one refill, at 800
    // ms.
    platform::setTimer(pane->handle(), timer, kFilterDelayMs, platform::TimerMode::SingleShot);
  });
  return box;
}

LibraryTreeWidget::LibraryTreeWidget(CClassView* pane) : QTreeWidget(pane), m_pane(pane) {
  setHeaderHidden(true);
  setIconSize(QSize(render::kIconSize, render::kIconSize));
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
}

void LibraryTreeWidget::startDrag(Qt::DropActions) {
  QTreeWidgetItem* item = currentItem();
  // Must come first: it fills the session's drag state, from which the index below is read.
  if (!m_pane->beginDrag(item)) return;
  auto* mime = new QMimeData;
  // The payload is the entry index as decimal text, 12 as "12"; the entry itself travels in the
  // session.
  mime->setData(QLatin1String(project::kLibraryDragMimeType),
                QByteArray::number(m_pane->session().dragFromLibrary().entry.index));
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setPixmap(item->icon(0).pixmap(render::kIconSize));
  viewport()->setCursor(Qt::PointingHandCursor);
  // Blocks until the drag ends, so the lines below run after any drop has been handled.
  drag->exec(Qt::CopyAction);
  // Released anywhere: a view that placed the entry has already cleared the drag.
  m_pane->session().dragFromLibrary().active = false;
  viewport()->setCursor(Qt::ArrowCursor);
}

CClassView::CClassView(project::Session& session, QWidget* parent)
    : platform::Window(parent),
      m_session(session),
      m_filterBox(makeFilterBox(this, kLibraryFilterTimer, m_filter)),
      m_tree(new LibraryTreeWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_filterBox);
  layout->addWidget(m_tree);
  QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const project::LibraryEntry* entry = entryOf(item);
    if (entry && onEntryDoubleClicked) onEntryDoubleClicked(*entry);
  });
  rebuild();
}

void CClassView::rebuild() {
  const project::Library& library = project::library();
  TreeNode root;
  root.text = QStringLiteral("Компоненты ВП Stendor");
  root.bold = true;
  const QIcon groupIcon(QPixmap::fromImage(render::defaultGroupIcon()));
  for (const project::LibraryGroup& g : library.groups()) {
    TreeNode group;
    group.text = g.name;
    group.icon = groupIcon;  // the program has no other group icons
    root.children.push_back(std::move(group));
  }
  // Group numbers start at 1: an entry of group 1 goes under children[0]. The groups must
  // therefore be added first, in library order, and e.group must lie between 1 and their count.
  for (const project::LibraryEntry& e : library.entries()) {
    TreeNode leaf;
    leaf.text = e.name;
    leaf.toolTip = e.help;
    leaf.icon = QIcon(QPixmap::fromImage(render::componentIcon(e.progId)));
    leaf.hasData = true;
    leaf.data = {QString::fromLatin1(project::kLibraryDragKind), e.name, e.index, e.progId};
    root.children[static_cast<std::size_t>(e.group - 1)].children.push_back(std::move(leaf));
  }
  // The shown items still point at the old nodes here, so item data must not be read until
  // applyFilter has refilled the widget.
  m_full.clear();
  m_full.push_back(std::move(root));
  applyFilter();
}

const project::LibraryEntry* CClassView::entryOf(QTreeWidgetItem* item) const {
  const TreeItemData* data = itemData(item);
  if (!data || data->kind != QLatin1String(project::kLibraryDragKind)) return nullptr;
  return project::library().entry(data->index);
}

bool CClassView::beginDrag(QTreeWidgetItem* item) {
  const project::LibraryEntry* entry = entryOf(item);
  if (!entry) return false;
  const TreeItemData* data = itemData(item);
  project::LibraryDragState& drag = m_session.dragFromLibrary();
  drag.kind = data->kind;
  // A copy, so the drag keeps its entry without pointing into the library.
  drag.entry = *entry;
  drag.active = true;
  m_tree->setCurrentItem(item);
  return true;
}

void CClassView::applyFilter() {
  showTree(*m_tree, m_full, m_filter);
}

platform::LRESULT CClassView::windowProc(platform::UINT message, platform::WPARAM wParam,
                                         platform::LPARAM lParam) {
  if (message == platform::WM_TIMER && wParam == kLibraryFilterTimer) {
    platform::killTimer(handle(), kLibraryFilterTimer);
    applyFilter();
    return 0;
  }
  return platform::Window::windowProc(message, wParam, lParam);
}

}  // namespace panes
