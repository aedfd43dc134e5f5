#include "panes/projectview.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "panes/classview.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/session.h"
#include "views/childframe.h"
#include "views/mainframewindow.h"

namespace panes {
namespace {

// Alphabetically, ignoring case: each caption is folded once, so sorting thousands of them
// compares plain texts.
void sortByText(std::vector<TreeNode>& nodes) {
  std::vector<std::pair<QString, std::size_t>> keys;
  keys.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) keys.emplace_back(nodes[i].text.toCaseFolded(), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TreeNode> sorted;
  sorted.reserve(nodes.size());
  for (const auto& k : keys) sorted.push_back(std::move(nodes[k.second]));
  nodes = std::move(sorted);
}

}  // namespace

CProjectView::CProjectView(project::Session& session, QWidget* parent)
    : platform::Window(parent),
      m_session(session),
      m_filterBox(makeFilterBox(this, kProjectFilterTimer, m_filter)),
      m_tree(new QTreeWidget(this)) {
  m_tree->setHeaderHidden(true);
  m_tree->setIconSize(QSize(32, 32));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_filterBox);
  layout->addWidget(m_tree);
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
    QTreeWidgetItem* item = m_tree->selectedItems().value(0);
    const TreeItemData* data = itemData(item);
    if (data && item->childCount() == 0) showRecord(m_session.common(), data->index);
  });
}

void CProjectView::rebuild(const std::vector<TreeNode>& libraryTree) {
  // The items refer to the nodes about to be replaced: the chosen record is kept by index.
  const TreeItemData* current = itemData(m_tree->currentItem());
  const int chosen = current ? current->index : -1;
  // The placed twins by ProgID, in table order.
  const project::CCommon& common = m_session.common();
  std::map<QString, std::vector<TreeNode>> placed;
  std::vector<TreeNode>* bucket = nullptr;
  QString lastProgId;
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (!r.control || r.isLink) continue;
    // Twins and components of one type mostly follow each other in the table.
    if (!bucket || lastProgId != r.progId) bucket = &placed[lastProgId = r.progId];
    TreeNode node;
    node.text = r.caption;
    node.hasData = true;
    node.data = {QString(), r.caption, i, r.progId};
    bucket->push_back(std::move(node));
  }
  m_full = libraryTree;
  for (TreeNode& root : m_full) {
    for (TreeNode& group : root.children) {
      for (TreeNode& type : group.children) {
        auto it = placed.find(type.data.progId);
        if (it == placed.end()) continue;
        type.children = std::move(it->second);
        placed.erase(it);
        sortByText(type.children);
      }
      std::erase_if(group.children, [](const TreeNode& t) { return t.children.empty(); });
    }
    std::erase_if(root.children, [](const TreeNode& g) { return g.children.empty(); });
  }
  applyFilter();
  if (chosen >= 0) markChosen(chosen);
}

void CProjectView::markChosen(int record) {
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    const TreeItemData* data = itemData(*it);
    if (!data || data->index != record || (*it)->childCount() != 0) continue;
    // Marked only: the component is shown already, choosing it again would switch pages.
    const QSignalBlocker quiet(m_tree);
    m_tree->setCurrentItem(*it);
    return;
  }
}

void CProjectView::clear() {
  m_tree->clear();
  m_full.clear();
}

void CProjectView::applyFilter() {
  showTree(*m_tree, m_full, m_filter);
}

void CProjectView::showRecord(project::CCommon& common, int record) {
  if (!common.isValidIndex(record) || !common.record(record).hostView) return;
  const project::ComponentRecord& r = common.record(record);
  project::PageView* view = r.hostView;
  if (project::PageFrame* frame = view->pageFrame()) {
    frame->bringToTop();
    auto* page = dynamic_cast<views::CChildFrame*>(frame);
    if (page && page->isOperatorShown() != (r.isOperatorView != 0))
      page->showInterface(r.isOperatorView != 0);
  }
  common.clearSelection();
  common.select(record);
  // The properties pane shows the first selected record, and an interface switch on the way
  // empties it: it is asked once the record is selected.
  platform::sendMessage(views::mainFrameWindow(), platform::kMsgShowProperties,
                        static_cast<platform::WPARAM>(record), 0);
  platform::sendMessage(view->window(), platform::kMsgShowComponent,
                        static_cast<platform::WPARAM>(record), 0);
}

platform::LRESULT CProjectView::windowProc(platform::UINT message, platform::WPARAM wParam,
                                           platform::LPARAM lParam) {
  if (message == platform::WM_TIMER && wParam == kProjectFilterTimer) {
    platform::killTimer(handle(), kProjectFilterTimer);
    applyFilter();
    return 0;
  }
  return platform::Window::windowProc(message, wParam, lParam);
}

}  // namespace panes
