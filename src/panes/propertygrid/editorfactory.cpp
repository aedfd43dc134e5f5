/*
 * Supplies the in-place editors for the value column of the grid. The view asks createEditor for a
 * widget suited to the row's kind, setEditorData fills it, and setModelData turns its content back
 * into a value. Results go to the m_commit callback instead of the model, and only when they parse
 * and differ from the current value. Combo boxes, colour buttons and file editors commit as soon
 * as the user chooses.
 */
#include "panes/propertygrid/editorfactory.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <limits>

#include "panes/propertygrid/colourbutton.h"
#include "panes/propertygrid/fileedit.h"

namespace propertygrid {

namespace {

// A spin box carries int; wider ranges are typed and checked by parseValue.
bool fitsSpinBox(const ItemSpec& s) {
  // The int maximum is cast to unsigned 64 bits so that it compares with the upper limit without
  // mixing signs. A range of 0 to 4294967295 does not fit and gets a line edit.
  return s.minimum >= std::numeric_limits<int>::min() &&
         s.maximum <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
}

QComboBox* choiceBox(const QStringList& options, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->addItems(options);
  return box;
}

}  // namespace

EditorFactory::EditorFactory(std::function<const ItemSpec*(const QModelIndex&)> itemSpecOf,
                             std::function<void(const QModelIndex&, const QVariant&)> commit,
                             QObject* parent)
    : QStyledItemDelegate(parent),
      m_itemSpecOf(std::move(itemSpecOf)),
      m_commit(std::move(commit)) {}

// Emitting commitData makes the view call setModelData while the editor stays open. The cast is
// needed because createEditor is const and the signal is not.
void EditorFactory::commitNow(QWidget* editor) const {
  auto* self = const_cast<EditorFactory*>(this);
  emit self->commitData(editor);
}

QWidget* EditorFactory::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
  const ItemSpec* s = m_itemSpecOf(index);
  // Returning null tells the view that the cell has no editor; only column 1 holds values.
  if (!s || index.column() != 1) return nullptr;
  switch (s->kind) {
    case EditorKind::Group:
      return nullptr;
    case EditorKind::YesNo:
    case EditorKind::Options: {
      // setEditorData selects the entry by its text, so these captions have to match what
      // valueText returns for the row.
      QComboBox* box = choiceBox(s->kind == EditorKind::YesNo
                                     ? QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}
                                     : s->options,
                                 parent);
      // activated fires on a user's choice but not on setCurrentIndex, so filling the box does not
      // trigger a commit.
      connect(box, &QComboBox::activated, this, [this, box] { commitNow(box); });
      return box;
    }
    case EditorKind::Colour: {
      auto* button = new ColourButton(parent);
      button->setOnPicked([this, button] { commitNow(button); });
      return button;
    }
    case EditorKind::File: {
      auto* edit = new FileEdit(s->name, s->fileFilter, s->defaultSuffix, parent);
      edit->setOnChosen([this, edit] { commitNow(edit); });
      return edit;
    }
    case EditorKind::Signed:
    case EditorKind::Unsigned:
      // Numbers without the spin flag, or with a range beyond int, fall through to the line edit.
      if (s->spin && fitsSpinBox(*s)) {
        auto* spin = new QSpinBox(parent);
        spin->setRange(static_cast<int>(s->minimum), static_cast<int>(s->maximum));
        return spin;
      }
      [[fallthrough]];
    case EditorKind::Real:
    case EditorKind::Text: {
      auto* line = new QLineEdit(parent);
      // The validator limits characters and length only; the range is left to parseValue. Twenty
      // digits are enough for the largest unsigned 64-bit value, 18446744073709551615.
      if (s->kind == EditorKind::Signed || s->kind == EditorKind::Unsigned)
        line->setValidator(new QRegularExpressionValidator(
            QRegularExpression(s->kind == EditorKind::Signed ? QStringLiteral("-?[0-9]{0,20}")
                                                             : QStringLiteral("[0-9]{0,20}")),
            line));
      return line;
    }
  }
  return nullptr;
}

// The widget's class decides how it is filled. ColourButton declares no Q_OBJECT, so qobject_cast
// would not work for it and dynamic_cast is used.
void EditorFactory::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const ItemSpec* s = m_itemSpecOf(index);
  if (!s) return;
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    // A text that is not among the entries gives index -1, which leaves the box with nothing
    // selected.
    box->setCurrentIndex(box->findText(valueText(*s)));
  } else if (auto* colour = dynamic_cast<ColourButton*>(editor)) {
    colour->setColour(s->value.value<QColor>());
  } else if (auto* file = dynamic_cast<FileEdit*>(editor)) {
    file->setText(s->value.toString());
  } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    spin->setValue(static_cast<int>(s->value.toLongLong()));
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(valueText(*s));
  }
}

void EditorFactory::setModelData(QWidget* editor, QAbstractItemModel*,
                                 const QModelIndex& index) const {
  const ItemSpec* s = m_itemSpecOf(index);
  if (!s) return;
  QVariant value;
  bool ok = true;
  if (auto* box = qobject_cast<QComboBox*>(editor)) {
    ok = parseValue(*s, box->currentText(), value);
  } else if (auto* colour = dynamic_cast<ColourButton*>(editor)) {
    // Colours and file names are taken as they are; the other editors yield text that has to pass
    // parseValue.
    value = colour->colour();
  } else if (auto* file = dynamic_cast<FileEdit*>(editor)) {
    value = file->text();
  } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
    ok = parseValue(*s, QString::number(spin->value()), value);
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    ok = parseValue(*s, line->text(), value);
  }
  // What is not a value of the row's kind leaves the row as it was.
  if (ok && value != s->value) m_commit(index, value);
}

void EditorFactory::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  // Covers the whole cell, where the base class would ask the style for a rectangle.
  editor->setGeometry(option.rect);
}

}  // namespace propertygrid
