/*
 * Turns an item's value into cell text and typed text back into a value, both by the item's kind.
 * parseValue writes `value` only on success, so a refused text leaves the caller's variant as it
 * was. Numbers may have spaces around them; the other kinds take the text exactly as typed.
 */
#include "panes/propertygrid/propertyitem.h"

#include <limits>

namespace propertygrid {

QString valueText(const ItemSpec& itemSpec) {
  switch (itemSpec.kind) {
    case EditorKind::Group:
      return {};
    case EditorKind::YesNo:
      return itemSpec.value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case EditorKind::Colour: {
      const QColor c = itemSpec.value.value<QColor>();
      return QStringLiteral("%1, %2, %3").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    case EditorKind::Signed:
      return QString::number(itemSpec.value.toLongLong());
    case EditorKind::Unsigned:
      return QString::number(itemSpec.value.toULongLong());
    case EditorKind::Real:
      // Ten significant digits: 12345678901 shows as 1.23456789e+10, so the text may hold less
      // than the value does.
      return QString::number(itemSpec.value.toDouble(), 'g', 10);
    default:
      return itemSpec.value.toString();
  }
}

bool parseValue(const ItemSpec& itemSpec, const QString& text, QVariant& value) {
  bool ok = false;
  const QString t = text.trimmed();
  switch (itemSpec.kind) {
    case EditorKind::Signed: {
      const qlonglong v = t.toLongLong(&ok);
      // Only a non-negative number is compared with the unsigned maximum; cast, -5 would become
      // 18446744073709551611 and fail.
      if (!ok || v < itemSpec.minimum ||
          (v >= 0 && static_cast<std::uint64_t>(v) > itemSpec.maximum))
        return false;
      value = v;
      return true;
    }
    case EditorKind::Unsigned: {
      const qulonglong v = t.toULongLong(&ok);
      // The minimum is signed and counts only when positive, since a cast would turn -1 into the
      // largest number.
      if (!ok || t.startsWith(u'-') ||
          (itemSpec.minimum > 0 && v < std::uint64_t(itemSpec.minimum)) || v > itemSpec.maximum)
        return false;
      value = v;
      return true;
    }
    case EditorKind::Real: {
      const double v = t.toDouble(&ok);
      if (!ok) return false;
      value = v;
      return true;
    }
    case EditorKind::YesNo:
      if (text != QStringLiteral("Да") && text != QStringLiteral("Нет")) return false;
      value = text == QStringLiteral("Да");
      return true;
    case EditorKind::Options:
      if (!itemSpec.options.contains(text)) return false;
      value = text;
      return true;
    case EditorKind::File:
    case EditorKind::Text:
      value = text;
      return true;
    // Group and Colour end here: neither is read from text.
    default:
      return false;
  }
}

}  // namespace propertygrid
