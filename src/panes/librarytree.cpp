#include "panes/librarytree.h"

#include <QTreeWidget>

namespace panes {
namespace {

// One role per item: the node it copies (setting four roles on thousands of items cost more than
// making the items).
constexpr int kNodeRole = Qt::UserRole;

QTreeWidgetItem* makeItem(const TreeNode& node) {
  auto* item = new QTreeWidgetItem({node.text});
  if (!node.icon.isNull()) item->setIcon(0, node.icon);
  if (!node.toolTip.isEmpty()) item->setToolTip(0, node.toolTip);
  if (node.bold) {
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
  }
  if (node.hasData)
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  return item;
}

// The copy of one node and what survives below it, or null when it is pruned away.
QTreeWidgetItem* copied(const TreeNode& node, const QString& filter,
                        std::vector<QTreeWidgetItem*>& expand) {
  if (node.children.empty()) {
    if (!filter.isEmpty() && !node.text.toLower().contains(filter)) return nullptr;
    return makeItem(node);
  }
  QList<QTreeWidgetItem*> kept;
  for (const TreeNode& child : node.children)
    if (QTreeWidgetItem* c = copied(child, filter, expand)) kept.push_back(c);
  if (kept.empty()) return nullptr;
  QTreeWidgetItem* item = makeItem(node);
  item->addChildren(kept);
  expand.push_back(item);
  return item;
}

}  // namespace

const TreeItemData* itemData(const QTreeWidgetItem* item) {
  const QVariant v = item ? item->data(0, kNodeRole) : QVariant();
  return v.isValid() ? &reinterpret_cast<const TreeNode*>(v.value<quintptr>())->data : nullptr;
}

void showTree(QTreeWidget& widget, const std::vector<TreeNode>& roots, const QString& filter) {
  widget.setUpdatesEnabled(false);
  widget.clear();
  std::vector<QTreeWidgetItem*> expand;
  QList<QTreeWidgetItem*> top;
  for (const TreeNode& root : roots)
    if (QTreeWidgetItem* item = copied(root, filter, expand)) top.push_back(item);
  widget.addTopLevelItems(top);
  // Expanded once in the widget: an item expands only there.
  for (QTreeWidgetItem* item : expand) item->setExpanded(true);
  widget.setUpdatesEnabled(true);
}

int nodeCount(const std::vector<TreeNode>& roots) {
  int n = 0;
  for (const TreeNode& node : roots) n += 1 + nodeCount(node.children);
  return n;
}

}  // namespace panes
