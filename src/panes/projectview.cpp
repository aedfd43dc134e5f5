#include "panes/projectview.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "panes/classview.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "views/childframe.h"
#include "views/mainframewindow.h"

namespace panes {

CProjectView::CProjectView(QWidget* parent)
    : platform::Window(parent),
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
    TreeItemData data;
    if (item && item->childCount() == 0 && itemData(item, data)) showRecord(data.index);
  });
}

void CProjectView::rebuild(const std::vector<TreeNode>& libraryTree) {
  // The placed twins by ProgID, in table order.
  const project::CCommon& common = project::CCommon::instance();
  std::map<QString, std::vector<TreeNode>> placed;
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (!r.control || r.isLink) continue;
    TreeNode node;
    node.text = r.caption;
    node.hasData = true;
    node.data = {QString(), r.caption, i, r.progId};
    placed[r.progId].push_back(std::move(node));
  }
  m_full = libraryTree;
  for (TreeNode& root : m_full) {
    for (TreeNode& group : root.children) {
      for (TreeNode& type : group.children) {
        auto it = placed.find(type.data.progId);
        if (it == placed.end()) continue;
        type.children = std::move(it->second);
        placed.erase(it);
        std::stable_sort(type.children.begin(), type.children.end(),
                         [](const TreeNode& a, const TreeNode& b) {
                           return a.text.localeAwareCompare(b.text) < 0;
                         });
      }
      std::erase_if(group.children, [](const TreeNode& t) { return t.children.empty(); });
    }
    std::erase_if(root.children, [](const TreeNode& g) { return g.children.empty(); });
  }
  applyFilter();
}

void CProjectView::applyFilter() {
  showTree(*m_tree, m_full, m_filter);
}

void CProjectView::showRecord(int record) {
  project::CCommon& common = project::CCommon::instance();
  if (!common.isValidIndex(record) || !common.record(record).hostView) return;
  const project::ComponentRecord& r = common.record(record);
  platform::sendMessage(views::mainFrameWindow(), platform::kMsgShowProperties,
                        static_cast<platform::WPARAM>(record), 0);
  project::PageView* view = r.hostView;
  if (project::PageFrame* frame = view->pageFrame()) {
    frame->bringToTop();
    auto* page = dynamic_cast<views::CChildFrame*>(frame);
    if (page && page->isOperatorShown() != (r.isOperatorView != 0))
      page->showInterface(r.isOperatorView != 0);
  }
  common.clearSelection();
  common.select(record);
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
