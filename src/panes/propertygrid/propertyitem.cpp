#include "panes/propertygrid/propertyitem.h"

#include <limits>

namespace propertygrid {

QString valueText(const ItemSpec& spec) {
  switch (spec.kind) {
    case EditorKind::Group:
      return {};
    case EditorKind::YesNo:
      return spec.value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case EditorKind::Colour: {
      const QColor c = spec.value.value<QColor>();
      return QStringLiteral("%1, %2, %3").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    case EditorKind::Signed:
      return QString::number(spec.value.toLongLong());
    case EditorKind::Unsigned:
      return QString::number(spec.value.toULongLong());
    case EditorKind::Real:
      return QString::number(spec.value.toDouble(), 'g', 10);
    default:
      return spec.value.toString();
  }
}

bool parseValue(const ItemSpec& spec, const QString& text, QVariant& value) {
  bool ok = false;
  const QString t = text.trimmed();
  switch (spec.kind) {
    case EditorKind::Signed: {
      const qlonglong v = t.toLongLong(&ok);
      if (!ok || v < spec.minimum || (v >= 0 && static_cast<std::uint64_t>(v) > spec.maximum))
        return false;
      value = v;
      return true;
    }
    case EditorKind::Unsigned: {
      const qulonglong v = t.toULongLong(&ok);
      if (!ok || t.startsWith(u'-') || (spec.minimum > 0 && v < std::uint64_t(spec.minimum)) ||
          v > spec.maximum)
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
      if (!spec.options.contains(text)) return false;
      value = text;
      return true;
    case EditorKind::File:
    case EditorKind::Text:
      value = text;
      return true;
    default:
      return false;
  }
}

}  // namespace propertygrid
