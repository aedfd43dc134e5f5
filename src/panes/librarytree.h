#pragma once
// The trees of the library and project panes as plain nodes: each pane keeps its full tree and
// shows a copy of it in its tree widget, pruned by the pane's filter.

#include <QIcon>
#include <QString>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace panes {

// What a node carries besides its text and icon (leaves only): the kind ("VI_COMPONENTS" for a
// library entry), the name, the index (library entry or component record) and the ProgID.
struct TreeItemData {
  QString kind;
  QString name;
  int index = -1;
  QString progId;
};

struct TreeNode {
  QString text;
  QString toolTip;  // a library entry's help text
  QIcon icon;
  bool bold = false;
  bool hasData = false;
  TreeItemData data;
  std::vector<TreeNode> children;
};

// The item data of a tree widget item filled by showTree; null for nodes without (groups, the
// root). Valid while the nodes the widget was filled from stay as they are.
const TreeItemData* itemData(const QTreeWidgetItem* item);

// Fills the widget with copies of the nodes (their items refer to the nodes). With a filter (lower
// case), from the root down: a leaf whose lower-cased text does not contain it is left out; a node
// with children keeps only what survives of them and is left out when nothing does. Nodes with
// children show expanded.
void showTree(QTreeWidget& widget, const std::vector<TreeNode>& roots, const QString& filter);

// The number of nodes, all levels.
int nodeCount(const std::vector<TreeNode>& roots);

}  // namespace panes
