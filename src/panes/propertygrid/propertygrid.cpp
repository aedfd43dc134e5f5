/*
 * Keeps a vector of rows beside a tree widget, where each tree item carries its row's vector index
 * in a data role; tree events and delegate callbacks find their row through it. Rows are only
 * appended or all dropped together, so an index holds until clear(). A change of current row
 * drives the editing: the old row's editor hands its value over and closes, the description is
 * refreshed and the new row's editor opens. Values from the delegate arrive in editValue, which
 * marks and reports them, while setValue does neither.
 */
#include "panes/propertygrid/propertygrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "panes/propertygrid/editorfactory.h"

namespace propertygrid {

namespace {
constexpr int kRowRole = Qt::UserRole + 1;
}

PropertyGrid::PropertyGrid(QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget), m_description(new QLabel) {
  m_tree->setColumnCount(2);
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_tree->setAlternatingRowColors(false);
  m_tree->setUniformRowHeights(true);
  m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
  m_tree->header()->setStretchLastSection(true);
  m_tree->setColumnWidth(0, 130);
  m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tree->setItemDelegate(new EditorFactory(
      [this](const QModelIndex& i) -> const ItemSpec* {
        const QVariant row = i.siblingAtColumn(0).data(kRowRole);
        // The index is stored in column 0 only, hence the sibling lookup from a value cell. The
        // answer is null once the destructor has begun, so the delegate no longer reaches into the
        // rows.
        return !m_closing && row.isValid() && row.toInt() < itemCount()
                   ? &m_rows[static_cast<size_t>(row.toInt())].itemSpec
                   : nullptr;
      },
      [this](const QModelIndex& i, const QVariant& v) {
        editValue(i.siblingAtColumn(0).data(kRowRole).toInt(), v);
      },
      m_tree));
  // A click on a row's name edits its value as well.
  // The current row keeps its value editor open; moving on hands its value over first.
  connect(m_tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // The old editor goes first, so its value is stored and reported before another editor
            // opens. `previous` is null for the first current row, which closeRowEditor accepts.
            closeRowEditor(previous);
            showDescription();
            editRow(indexOf(current));
          });
  m_description->setWordWrap(true);
  m_description->setTextFormat(Qt::RichText);
  m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_description->setMargin(4);
  m_description->setMinimumHeight(48);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(m_tree);
  splitter->addWidget(m_description);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
}

PropertyGrid::~PropertyGrid() {
  // The flag has to be set before the tree goes. Left to QWidget's own child cleanup, the tree
  // would die after m_rows, and a delegate callback at that point would read a destroyed vector.
  m_closing = true;
  delete m_tree;
}

void PropertyGrid::clear() {
  // Done while the row still exists, because a value handed over here goes to editValue, which
  // looks the row up in m_rows. The change callback can therefore run during clear().
  closeRowEditor(m_tree->currentItem());
  m_tree->clear();
  m_rows.clear();
  m_description->clear();
}

int PropertyGrid::addItem(const ItemSpec& itemSpec, int parent) {
  const int index = itemCount();
  // A parent must be added before its children: an index outside the present rows puts the new row
  // at the top level, recorded with parent -1.
  QTreeWidgetItem* above =
      parent >= 0 && parent < index ? m_rows[static_cast<size_t>(parent)].treeItem : nullptr;
  auto* item = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(m_tree);
  item->setText(0, itemSpec.name);
  item->setData(0, kRowRole, index);
  item->setToolTip(0, itemSpec.description);
  if (itemSpec.kind == EditorKind::Group) {
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
    // Spanning and expansion are kept by the view, so they work only because the item was
    // constructed inside the tree.
    item->setFirstColumnSpanned(true);
    item->setExpanded(true);
  } else {
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  // Stored before showValue, which reads the row back by its index.
  m_rows.push_back({itemSpec, item, above ? parent : -1, false});
  showValue(index);
  return index;
}

std::vector<int> PropertyGrid::childrenOf(int parent) const {
  std::vector<int> out;
  for (int i = 0; i < itemCount(); ++i)
    if (m_rows[static_cast<size_t>(i)].parent == parent) out.push_back(i);
  return out;
}

int PropertyGrid::find(const QString& name, int parent) const {
  for (int i = 0; i < itemCount(); ++i) {
    if (m_rows[static_cast<size_t>(i)].itemSpec.name != name) continue;
    // Climbs from the candidate towards the top level. With row 5 under 3 and 3 under 0, a search
    // below 0 sees parent 3, then parent 0, and returns 5. Every climb ends at -1, so a search
    // from the top level accepts any depth. Among equal names the lowest index wins.
    for (int p = i; p >= 0; p = parentOf(p))
      if (parentOf(p) == parent) return i;
  }
  return -1;
}

void PropertyGrid::setValue(int index, const QVariant& value) {
  Row& row = m_rows.at(static_cast<size_t>(index));
  row.itemSpec.value = value;
  showValue(index);
  // An open editor shows the new value too, so closing it does not hand the old one back.
  const QModelIndex cell = m_tree->indexFromItem(row.treeItem, 1);
  if (QWidget* editor =
          m_tree->isPersistentEditorOpen(row.treeItem, 1) ? m_tree->indexWidget(cell) : nullptr)
    m_tree->itemDelegate()->setEditorData(editor, cell);
}

// Does not compare with the old value: a commit of the same value still marks the row and reports
// it. An index outside the rows throws from at().
void PropertyGrid::editValue(int index, const QVariant& value) {
  Row& row = m_rows.at(static_cast<size_t>(index));
  row.itemSpec.value = value;
  row.modified = true;
  QFont f = row.treeItem->font(1);
  f.setBold(true);
  row.treeItem->setFont(1, f);
  showValue(index);
  // Comes last, as the callback may call back into the grid; adding or clearing rows there would
  // leave the reference `row` dangling.
  if (m_changed) m_changed(index);
}

int PropertyGrid::currentItem() const {
  return indexOf(m_tree->currentItem());
}

// The editor opens through the tree's currentItemChanged, so naming the row that is already
// current does nothing. An index out of range is ignored.
void PropertyGrid::setCurrentItem(int index) {
  if (index >= 0 && index < itemCount())
    m_tree->setCurrentItem(m_rows[static_cast<size_t>(index)].treeItem);
}

void PropertyGrid::editRow(int index) {
  if (index < 0 || index >= itemCount() || item(index).kind == EditorKind::Group) return;
  QTreeWidgetItem* row = m_rows[static_cast<size_t>(index)].treeItem;
  if (m_tree->isPersistentEditorOpen(row, 1)) return;
  m_tree->openPersistentEditor(row, 1);
  // openPersistentEditor only shows the widget; the focus lets the user type at once.
  if (QWidget* editor = m_tree->itemWidget(row, 1)) editor->setFocus();
}

void PropertyGrid::closeRowEditor(QTreeWidgetItem* row) {
  if (!row || !m_tree->isPersistentEditorOpen(row, 1)) return;
  const QModelIndex index = m_tree->indexFromItem(row, 1);
  // Closing a persistent editor does not itself write its data back, so the delegate is asked to
  // do so by hand, while the widget still exists.
  if (QWidget* editor = m_tree->indexWidget(index))
    m_tree->itemDelegate()->setModelData(editor, m_tree->model(), index);
  m_tree->closePersistentEditor(row, 1);
}

bool PropertyGrid::isExpanded(int index) const {
  return m_rows.at(static_cast<size_t>(index)).treeItem->isExpanded();
}

QString PropertyGrid::descriptionText() const {
  return m_description->text();
}

// Gives -1 for no item; editRow ignores that index and showDescription clears the text for it.
int PropertyGrid::indexOf(const QTreeWidgetItem* item) const {
  if (!item) return -1;
  const QVariant v = item->data(0, kRowRole);
  return v.isValid() ? v.toInt() : -1;
}

void PropertyGrid::showValue(int index) {
  const Row& row = m_rows[static_cast<size_t>(index)];
  if (row.itemSpec.kind == EditorKind::Group) return;
  row.treeItem->setText(1, valueText(row.itemSpec));
  if (row.itemSpec.kind == EditorKind::Colour) {
    QPixmap swatch(14, 10);
    swatch.fill(row.itemSpec.value.value<QColor>());
    row.treeItem->setIcon(1, QIcon(swatch));
  }
}

void PropertyGrid::showDescription() {
  const int i = currentItem();
  if (i < 0) return m_description->clear();
  const ItemSpec& s = item(i);
  // The label shows rich text, so a "<" in a name would be read as a tag unless escaped. Both
  // texts go into one arg() call, so a "%2" inside the name is not replaced in turn.
  m_description->setText(
      QStringLiteral("<b>%1</b><br>%2").arg(s.name.toHtmlEscaped(), s.description.toHtmlEscaped()));
}

}  // namespace propertygrid
