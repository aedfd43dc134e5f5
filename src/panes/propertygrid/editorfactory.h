#pragma once
// The one place that makes the in-place editor for a grid row, by the row's editor kind, and moves
// values between the editor and the row.

#include <QStyledItemDelegate>
#include <functional>

#include "panes/propertygrid/propertyitem.h"

namespace propertygrid {

class EditorFactory : public QStyledItemDelegate {
 public:
  // `itemSpecOf` answers the item of a tree index (null for none); `commit` takes the value
  // the user chose for that row.
  EditorFactory(std::function<const ItemSpec*(const QModelIndex&)> itemSpecOf,
                std::function<void(const QModelIndex&, const QVariant&)> commit, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 private:
  // Editors that choose (lists, colours, files) hand their value over at once.
  void commitNow(QWidget* editor) const;
  std::function<const ItemSpec*(const QModelIndex&)> m_itemSpecOf;
  std::function<void(const QModelIndex&, const QVariant&)> m_commit;
};

}  // namespace propertygrid
