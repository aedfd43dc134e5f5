/*
 * Shows the watched records as a tree and refreshes them in batches. Each entry ties a record and
 * its twin, or -1, to one root item, whose first child holds the contacts and whose second holds
 * the properties; refresh finds them by that order. Value changes go through scheduleRefresh,
 * which notes the record and starts a timer, and flushRefreshes then updates each noted record
 * once. The entries hold plain pointers to the tree's items, so an item and its entry have to be
 * removed together.
 */
#include "panes/watchview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "project/common.h"
#include "project/session.h"
#include "runtime/reportingwanted.h"

namespace panes {

using project::CCommon;

CWatchView::CWatchView(project::Session& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_tree(new QTreeWidget(this)) {
  setWindowTitle(QStringLiteral("Окно отладки"));
  m_tree->setColumnCount(3);
  m_tree->setHeaderLabels(
      {QStringLiteral("Tree"), QStringLiteral("Value"), QStringLiteral("Type")});
  m_tree->setRootIsDecorated(true);
  m_tree->setUniformRowHeights(true);
  m_tree->setColumnWidth(0, 120);
  m_tree->setColumnWidth(1, 80);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tree);
  // Single-shot, so the timer rests until the next scheduleRefresh starts it again.
  m_refreshTimer.setSingleShot(true);
  m_refreshTimer.setInterval(kRefreshIntervalMs);
  connect(&m_refreshTimer, &QTimer::timeout, this, [this] { flushRefreshes(); });
}

int CWatchView::entryIndexOf(int record) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].record == record || m_entries[i].twin == record) return static_cast<int>(i);
  return -1;
}

QTreeWidgetItem* CWatchView::entryOf(int record) const {
  // Negative numbers are stopped here because an entry without a twin stores -1, which
  // entryIndexOf would match.
  const int i = record < 0 ? -1 : entryIndexOf(record);
  return i < 0 ? nullptr : m_entries[static_cast<size_t>(i)].root;
}

void CWatchView::add(int record, int twin) {
  const CCommon& common = m_session.common();
  if (!common.isValidIndex(record) || common.record(record).isGroupBox()) return;
  if (!common.isValidIndex(twin)) twin = -1;
  // Both numbers are looked up, so a pair gets one entry whichever of the two is added first.
  if (entryIndexOf(record) >= 0 || (twin >= 0 && entryIndexOf(twin) >= 0)) return;
  const bool recordIsOperator = common.record(record).isOperatorView != 0;
  // Contacts are read from the design record and properties from the operator one. If record 5 is
  // the operator view and 9 its twin, design is 9 and operatorTwin is 5; without a twin both are
  // the record itself.
  const int design = twin >= 0 && recordIsOperator ? twin : record;
  const int operatorTwin = twin >= 0 && !recordIsOperator ? twin : record;
  auto* root = new QTreeWidgetItem(m_tree, {common.record(record).caption});
  auto* contacts = new QTreeWidgetItem(root, {QStringLiteral("контакты")});
  auto* properties = new QTreeWidgetItem(root, {QStringLiteral("свойства")});
  Entry& entry = m_entries.emplace_back(Entry{record, twin, root, {}, {}});
  fillContactRows(m_session.common(), contacts, design);
  fillPropertyRows(m_session.common(), properties, operatorTwin, entry.propertiesOf(operatorTwin));
}

void CWatchView::remove(int record) {
  if (m_session.common().isValidIndex(record) && m_session.common().record(record).isGroupBox())
    return;
  const int i = entryIndexOf(record);
  if (i < 0) return;
  // Deleting the item takes its child rows along and detaches it from the tree. It comes before
  // the erase because the pointer is read from the entry.
  delete m_entries[static_cast<size_t>(i)].root;
  m_entries.erase(m_entries.begin() + i);
  m_tree->viewport()->update();
}

void CWatchView::refresh(int record) {
  const CCommon& common = m_session.common();
  if (!common.isValidIndex(record) || common.record(record).isGroupBox()) return;
  const int i = entryIndexOf(record);
  if (i < 0) return;
  Entry& entry = m_entries[static_cast<size_t>(i)];
  if (entry.root->childCount() < 2) return;
  refreshContactRows(m_session.common(), entry.root->child(0), record);
  refreshPropertyRows(m_session.common(), entry.root->child(1), record, entry.propertiesOf(record));
}

void CWatchView::scheduleRefresh(int record) {
  if (record < 0 || record >= m_session.common().recordCount()) return;
  if (static_cast<size_t>(record) >= m_isPending.size())
    m_isPending.resize(static_cast<size_t>(record) + 1, 0);
  // The flag keeps a record in the queue once: three reports of record 4 before the timer fires
  // cost one refresh.
  if (!m_isPending[static_cast<size_t>(record)]) {
    m_isPending[static_cast<size_t>(record)] = 1;
    m_pending.push_back(record);
  }
  // A running timer is left alone. Restarting it at each report would let a steady stream put the
  // flush off without end.
  if (!m_refreshTimer.isActive()) m_refreshTimer.start();
}

void CWatchView::flushRefreshes() {
  std::vector<int> records;
  // The queue is emptied and the flags are cleared before any refresh, so a record scheduled
  // meanwhile goes into a new queue and the loop's own list does not change.
  records.swap(m_pending);
  for (int r : records) m_isPending[static_cast<size_t>(r)] = 0;
  // Every row changed asks for its part of the pane; Qt draws them together once after the tick.
  // (Switching updates off and on would draw the whole pane instead, at twice the cost.)
  for (int r : records) refresh(r);
}

void CWatchView::deleteSelected() {
  QTreeWidgetItem* selected = m_tree->currentItem();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    // Only an entry's root matches; with a contact or property row current, nothing is deleted.
    if (m_entries[i].root != selected) continue;
    CCommon& common = m_session.common();
    // Its reports end with the watch unless a run's contact checks or the web view want them.
    for (int r : {m_entries[i].record, m_entries[i].twin}) runtime::setWatched(common, r, false);
    delete selected;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void CWatchView::clear() {
  m_tree->clear();
  m_entries.clear();
  // The queue and its flags go together. A flag left set without its queue entry would keep that
  // record from being queued again.
  m_pending.clear();
  m_isPending.clear();
  m_refreshTimer.stop();
}

void CWatchView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) return deleteSelected();
  QWidget::keyPressEvent(event);
}

}  // namespace panes
