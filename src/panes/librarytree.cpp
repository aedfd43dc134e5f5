#include "panes/librarytree.h"

#include <QTreeWidget>

namespace panes {
namespace {

enum Role { kKindRole = Qt::UserRole, kNameRole, kIndexRole, kProgIdRole };

QTreeWidgetItem* makeItem(const TreeNode& node) {
  auto* item = new QTreeWidgetItem({node.text});
  item->setIcon(0, node.icon);
  if (node.bold) {
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
  }
  if (node.hasData) {
    item->setData(0, kKindRole, node.data.kind);
    item->setData(0, kNameRole, node.data.name);
    item->setData(0, kIndexRole, node.data.index);
    item->setData(0, kProgIdRole, node.data.progId);
  }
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

bool itemData(const QTreeWidgetItem* item, TreeItemData& data) {
  if (!item || !item->data(0, kKindRole).isValid()) return false;
  data.kind = item->data(0, kKindRole).toString();
  data.name = item->data(0, kNameRole).toString();
  data.index = item->data(0, kIndexRole).toInt();
  data.progId = item->data(0, kProgIdRole).toString();
  return true;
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
