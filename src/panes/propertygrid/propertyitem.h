#pragma once
// What one row of a property grid is: a group or a value with the editor its kind asks for.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>

namespace propertygrid {

enum class EditorKind {
  Group,     // a heading with rows below it; no value
  YesNo,     // bool
  Colour,    // QColor, chosen from a palette or the colour dialog; no free text
  Signed,    // qlonglong within [minimum, maximum]
  Unsigned,  // qulonglong within [minimum, maximum]
  Real,      // double
  Options,   // QString picked from `options` only
  File,      // QString, typed or chosen with the file-open dialog
  Text,      // QString
};

struct ItemSpec {
  EditorKind kind = EditorKind::Text;
  QString name;
  QString description;  // shown below the grid while the row is current
  QVariant value;
  // Signed and Unsigned: the accepted range; `spin` gives the editor arrows.
  std::int64_t minimum = 0;
  std::uint64_t maximum = 0;
  bool spin = false;
  QStringList options;
  // File: the dialog's filter (Qt form, e.g. "All Files (*)") and the suffix added to a bare name.
  QString fileFilter;
  QString defaultSuffix;
};

// The text a value shows in the grid when no editor is open.
QString valueText(const ItemSpec& itemSpec);

// `text` read as a value of the item's kind; false when it is not one (out of range, not a
// number, not an option).
bool parseValue(const ItemSpec& itemSpec, const QString& text, QVariant& value);

}  // namespace propertygrid
