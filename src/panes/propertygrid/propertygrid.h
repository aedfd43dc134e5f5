#pragma once
// PropertyGrid: a two-column grid of named values in groups and sub-groups, each value edited in
// place by the editor its kind asks for, with a description area below. Rows are named by the
// index addItem returned; clear() forgets them all.

#include <QWidget>
#include <functional>
#include <vector>

#include "panes/propertygrid/propertyitem.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace propertygrid {

class PropertyGrid : public QWidget {
 public:
  explicit PropertyGrid(QWidget* parent = nullptr);
  // The tree goes first: an editor still open commits nothing into rows that are going away.
  ~PropertyGrid() override;

  void clear();
  // Adds a row at the end of `parent`'s rows (-1: the top level); returns its index. Groups come
  // expanded.
  int addItem(const ItemSpec& itemSpec, int parent = -1);
  int itemCount() const { return static_cast<int>(m_rows.size()); }
  const ItemSpec& item(int index) const { return m_rows.at(static_cast<size_t>(index)).itemSpec; }
  int parentOf(int index) const { return m_rows.at(static_cast<size_t>(index)).parent; }
  // The rows directly below `parent` (-1: the top level), in order.
  std::vector<int> childrenOf(int parent) const;
  // The row with this name below `parent` (any depth); -1 when none.
  int find(const QString& name, int parent = -1) const;

  // Sets a value as the program does: not marked, not reported.
  void setValue(int index, const QVariant& value);
  // Takes a value as the user gives it: stored, marked in bold and reported.
  void editValue(int index, const QVariant& value);
  bool isModified(int index) const { return m_rows.at(static_cast<size_t>(index)).modified; }

  // Reported after every value the user changed.
  void setOnValueChanged(std::function<void(int index)> changed) { m_changed = std::move(changed); }

  int currentItem() const;
  // Makes the row current and opens its value editor (the last row's editor hands its value
  // over and closes).
  void setCurrentItem(int index);
  bool isExpanded(int index) const;
  // The description area's text: the current row's name and description.
  QString descriptionText() const;
  QTreeWidget* tree() const { return m_tree; }

 private:
  struct Row {
    ItemSpec itemSpec;
    QTreeWidgetItem* treeItem = nullptr;
    int parent = -1;
    bool modified = false;
  };
  int indexOf(const QTreeWidgetItem* item) const;
  void editRow(int index);
  void closeRowEditor(QTreeWidgetItem* row);
  void showValue(int index);
  void showDescription();

  QTreeWidget* m_tree;
  QLabel* m_description;
  std::vector<Row> m_rows;
  bool m_closing = false;
  std::function<void(int)> m_changed;
};

}  // namespace propertygrid
