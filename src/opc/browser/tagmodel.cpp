/*
 * Holds the browsed address space as a tree of nodes that the view reads through the item model
 * interface. A model index carries a node pointer for immediate use, while byNumber_ finds a node
 * by number for answers that arrive later. Browsing moves a node from NotYet to Pending in
 * beginBrowse and to Done in finishBrowse, and never back. Nodes are registered with remember when
 * they are made and taken out with forget before they are destroyed, otherwise the map would keep
 * dangling pointers. Row changes are enclosed in the begin and end calls that keep the view's
 * indices valid.
 */
#include "opc/browser/tagmodel.h"

#include "opc/browser/browsericons.h"

namespace opc::browser {

// A node owns its children and points back to its parent, which is null for a root. `row` must
// equal the node's position in its list, because indices are built from it without a search.
struct TagModel::Node {
  Node* parent = nullptr;
  int row = 0;
  int number = 0;
  std::vector<std::unique_ptr<Node>> children;
  BrowsedChild item;
  enum class Browse { NotYet, Pending, Done } browse = Browse::NotYet;
  bool pendingChild = false;
  // Roots only.
  QString host, progId;
  int connection = 0;
};

TagModel::TagModel(QObject* parent) : QAbstractItemModel(parent) {
  // The icons are stored by the numeric value of TagKind, which data() uses as the index.
  for (int i = 0; i < 3; ++i) icons_[i] = browserIcon(static_cast<BrowserIcon>(i));
}

TagModel::~TagModel() = default;

// Numbers grow from 1 and are not reused, so a late answer cannot hit a newer node, and 0 can mean
// "no node".
int TagModel::remember(Node* node) {
  node->number = nextNumber_++;
  byNumber_[node->number] = node;
  return node->number;
}

// Takes out the whole subtree, and has to run while the nodes still exist.
void TagModel::forget(Node* node) {
  byNumber_.erase(node->number);
  for (auto& c : node->children) forget(c.get());
}

QModelIndex TagModel::addRoot(const QString& host, const QString& progId, int connection) {
  auto root = std::make_unique<Node>();
  root->item.text = QStringLiteral("%1 (%2)").arg(progId, host);
  root->item.kind = TagKind::Server;
  root->item.expandable = true;
  // Browsing a server starts at the standard Objects folder.
  root->item.node = ua::NodeId::numericId(0, ua::nodes::ObjectsFolder);
  root->host = host;
  root->progId = progId;
  root->connection = connection;
  root->row = static_cast<int>(roots_.size());
  remember(root.get());
  beginInsertRows({}, root->row, root->row);
  roots_.push_back(std::move(root));
  endInsertRows();
  return index(static_cast<int>(roots_.size()) - 1, 0);
}

void TagModel::removeRoot(const QModelIndex& at) {
  Node* n = nodeAt(at);
  // Nodes below a root are refused, since `row` would then index the wrong list.
  if (!n || n->parent) return;
  const int row = n->row;
  beginRemoveRows({}, row, row);
  forget(n);
  roots_.erase(roots_.begin() + row);
  // The roots behind the removed one move up: after removing row 1 of four, the former rows 2 and
  // 3 become 1 and 2. Without this their indices would point at the wrong rows.
  for (size_t r = static_cast<size_t>(row); r < roots_.size(); ++r)
    roots_[r]->row = static_cast<int>(r);
  endRemoveRows();
}

int TagModel::beginBrowse(const QModelIndex& at) {
  Node* n = nodeAt(at);
  if (!n || !n->item.expandable || n->browse != Node::Browse::NotYet || !n->children.empty())
    return 0;
  // The state changes before the insertion is announced, so a further call set off by the view's
  // reaction returns 0.
  n->browse = Node::Browse::Pending;
  auto pending = std::make_unique<Node>();
  pending->parent = n;
  pending->item.text = QString::fromUtf16(kPendingText);
  pending->pendingChild = true;
  remember(pending.get());
  // The placeholder is the sole child, at row 0, which is also the default of its `row`.
  beginInsertRows(indexOfNode(n), 0, 0);
  n->children.push_back(std::move(pending));
  endInsertRows();
  return n->number;
}

void TagModel::finishBrowse(int number, std::vector<BrowsedChild> children) {
  auto found = byNumber_.find(number);
  // The node was removed while the server was being asked.
  if (found == byNumber_.end()) return;
  Node* n = found->second;
  // A second answer for the same node is ignored, so its children cannot be added twice.
  if (n->browse != Node::Browse::Pending) return;
  n->browse = Node::Browse::Done;
  const QModelIndex at = indexOfNode(n);
  if (!n->children.empty()) {
    beginRemoveRows(at, 0, static_cast<int>(n->children.size()) - 1);
    // The placeholder is in the number map too and has to leave it before clear() destroys it.
    for (auto& c : n->children) forget(c.get());
    n->children.clear();
    endRemoveRows();
  }
  if (children.empty()) {
    // Nothing below: the node loses its expander.
    dataChanged(at, at);
    return;
  }
  // The last row is inclusive: three children are announced as 0 to 2. An empty list would give
  // -1, so it has to be handled above.
  beginInsertRows(at, 0, static_cast<int>(children.size()) - 1);
  for (BrowsedChild& c : children) {
    auto child = std::make_unique<Node>();
    child->parent = n;
    // The size before the insertion is the new child's position.
    child->row = static_cast<int>(n->children.size());
    child->item = std::move(c);
    remember(child.get());
    n->children.push_back(std::move(child));
  }
  endInsertRows();
}

// An invalid index gives null, which the callers read as the invisible level above the roots.
TagModel::Node* TagModel::nodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

const TagModel::Node* TagModel::rootOf(const QModelIndex& index) const {
  const Node* n = nodeAt(index);
  while (n && n->parent) n = n->parent;
  return n;
}

// A null node gives an invalid index; parent() relies on this to report that a root has no parent.
QModelIndex TagModel::indexOfNode(const Node* node, int column) const {
  return node ? createIndex(node->row, column, const_cast<Node*>(node)) : QModelIndex();
}

QModelIndex TagModel::indexOf(int number) const {
  auto found = byNumber_.find(number);
  return found == byNumber_.end() ? QModelIndex() : indexOfNode(found->second);
}

TagKind TagModel::kind(const QModelIndex& index) const {
  const Node* n = nodeAt(index);
  // The pending child is no item: it counts as a branch, which gets no menu.
  return n && !n->pendingChild ? n->item.kind : TagKind::Branch;
}

int TagModel::connectionOf(const QModelIndex& index) const {
  const Node* r = rootOf(index);
  return r ? r->connection : 0;
}

QString TagModel::hostOf(const QModelIndex& index) const {
  const Node* r = rootOf(index);
  return r ? r->host : QString();
}

QString TagModel::progIdOf(const QModelIndex& index) const {
  const Node* r = rootOf(index);
  return r ? r->progId : QString();
}

ua::NodeId TagModel::nodeOf(int number) const {
  auto found = byNumber_.find(number);
  return found == byNumber_.end() ? ua::NodeId() : found->second->item.node;
}

// Walks upwards and prepends, so the elements end up in order from the top: for C in B in A the
// list is A, B, C. The loop stops before the root, whose text names the connection and is no part
// of the path.
QString TagModel::itemIdOf(const QModelIndex& index) const {
  const Node* n = nodeAt(index);
  if (!n) return {};
  QStringList elements;
  for (const Node* at = n; at && at->parent; at = at->parent)
    elements.prepend(at->item.pathElement);
  return itemPath(elements, n->item.node);
}

QModelIndex TagModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= ColumnCount) return {};
  const Node* p = nodeAt(parent);
  const auto& list = p ? p->children : roots_;
  if (row >= static_cast<int>(list.size())) return {};
  return createIndex(row, column, list[static_cast<size_t>(row)].get());
}

QModelIndex TagModel::parent(const QModelIndex& child) const {
  const Node* n = nodeAt(child);
  return n ? indexOfNode(n->parent) : QModelIndex();
}

int TagModel::rowCount(const QModelIndex& parent) const {
  // Children hang below column 0 alone, the usual convention of Qt's tree models.
  if (parent.isValid() && parent.column() != 0) return 0;
  const Node* p = nodeAt(parent);
  return static_cast<int>(p ? p->children.size() : roots_.size());
}

int TagModel::columnCount(const QModelIndex&) const {
  return ColumnCount;
}

bool TagModel::hasChildren(const QModelIndex& parent) const {
  const Node* p = nodeAt(parent);
  if (!p) return !roots_.empty();
  if (parent.column() != 0) return false;
  // A node not yet browsed claims children although rowCount gives 0. That makes the view draw an
  // expander, and opening it is what starts the browse. Once the node is Done, the actual children
  // decide.
  return !p->children.empty() || (p->item.expandable && p->browse == Node::Browse::NotYet);
}

QVariant TagModel::data(const QModelIndex& index, int role) const {
  const Node* n = nodeAt(index);
  if (!n) return {};
  // The pending child has no icon, because its kind was never set from a browse result.
  if (role == Qt::DecorationRole && index.column() == TreeColumn && !n->pendingChild)
    return icons_[static_cast<int>(n->item.kind)];
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case TreeColumn:
      return n->item.text;
    case ValueColumn:
      return n->item.texts.value;
    case TypeColumn:
      return n->item.texts.type;
    case QualityColumn:
      return n->item.texts.quality;
    case TimestampColumn:
      return n->item.texts.timestamp;
    default:
      return {};
  }
}

QVariant TagModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The titles follow the order of the Column enum.
  static const char* const kTitles[ColumnCount] = {"Дерево", "Значение", "Тип", "Качество",
                                                   "Временная метка"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= ColumnCount)
    return {};
  return QString::fromUtf8(kTitles[section]);
}

}  // namespace opc::browser
