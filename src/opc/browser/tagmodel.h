// The tag browser's tree: server roots, then what browsing found below them. Five columns: the
// tree, value, type, quality, timestamp. Nodes are named by a number that outlives nothing: an
// answer for a node deleted meanwhile finds no node and is dropped.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <unordered_map>
#include <vector>

#include "opc/browser/addressspace.h"

namespace opc::browser {

class TagModel : public QAbstractItemModel {
 public:
  enum Column { TreeColumn, ValueColumn, TypeColumn, QualityColumn, TimestampColumn, ColumnCount };
  static constexpr int kColumnWidths[ColumnCount] = {500, 80, 100, 140, 140};
  // The text of the child shown while a node's children are asked for.
  static constexpr char16_t kPendingText[] = u"…";

  explicit TagModel(QObject* parent = nullptr);
  ~TagModel() override;

  // A root for a new connection: "ProgID (host)", the server icon, expandable.
  QModelIndex addRoot(const QString& host, const QString& progId, int connection);
  void removeRoot(const QModelIndex& root);

  // The first expansion of a node not yet browsed: shows the pending child and returns the node's
  // number (0 when the node was browsed, is being browsed, or cannot be).
  int beginBrowse(const QModelIndex& index);
  // The answer: the pending child gives way to the children (none on failure).
  void finishBrowse(int node, std::vector<BrowsedChild> children);

  TagKind kind(const QModelIndex& index) const;
  // The root's binding, for every node below it.
  int connectionOf(const QModelIndex& index) const;
  QString hostOf(const QModelIndex& index) const;
  QString progIdOf(const QModelIndex& index) const;
  ua::NodeId nodeOf(int node) const;
  // The node's item ID: its path elements below the root (see itemPath).
  QString itemIdOf(const QModelIndex& index) const;
  QModelIndex indexOf(int node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Node;
  Node* nodeAt(const QModelIndex& index) const;
  const Node* rootOf(const QModelIndex& index) const;
  QModelIndex indexOfNode(const Node* node, int column = 0) const;
  int remember(Node* node);
  void forget(Node* node);

  std::vector<std::unique_ptr<Node>> roots_;
  std::unordered_map<int, Node*> byNumber_;
  int nextNumber_ = 1;
  QIcon icons_[3];
};

}  // namespace opc::browser
