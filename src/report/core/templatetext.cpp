#include "report/core/templatetext.h"

namespace report {

namespace {

const QString kMarkerEnd = QStringLiteral("/&");
// Values that name later entries which name later entries again can grow the text without bound;
// past this size values go in as they are.
constexpr qsizetype kMaxNestedFill = qsizetype{1} << 26;

// One left-to-right pass: at every "&" the name up to the first "/&" after it is looked up; a
// known name of an entry at or after `firstEntry` is replaced by its value, itself filled with
// the entries after it.
void fill(QStringView text, const ValuesDatabase& values, int firstEntry, QString& out) {
  qsizetype done = 0;
  for (qsizetype amp = text.indexOf(u'&'); amp >= 0;) {
    const qsizetype end = text.indexOf(kMarkerEnd, amp + 1);
    if (end < 0) break;
    const int entry = values.indexOf(text.mid(amp + 1, end - amp - 1).toString());
    if (entry < firstEntry) {
      amp = text.indexOf(u'&', amp + 1);
      continue;
    }
    out += text.mid(done, amp - done);
    const QString& value = values.entries()[static_cast<std::size_t>(entry)].value;
    if (value.contains(u'&') && out.size() < kMaxNestedFill)
      fill(value, values, entry + 1, out);
    else
      out += value;
    done = end + kMarkerEnd.size();
    amp = text.indexOf(u'&', done);
  }
  out += text.mid(done);
}

}  // namespace

QString fillMarkers(const QString& text, const ValuesDatabase& values) {
  if (values.entries().empty()) return text;
  QString out;
  out.reserve(text.size());
  fill(text, values, 0, out);
  return out;
}

QString replaceLeftoverMarkers(const QString& text) {
  if (!text.contains(u'&')) return text;
  QString out;
  out.reserve(text.size());
  qsizetype done = 0;
  for (qsizetype amp = text.indexOf(u'&'); amp >= 0; amp = text.indexOf(u'&', done)) {
    const qsizetype end = text.indexOf(kMarkerEnd, amp + 1);
    if (end < 0) break;
    out += QStringView(text).mid(done, amp - done);
    out += u'-';
    done = end + kMarkerEnd.size();
  }
  out += QStringView(text).mid(done);
  return out;
}

QString replaceFirstMarker(const QString& text, const QString& name, const QString& with) {
  const QString marker = markerOf(name);
  const qsizetype at = text.indexOf(marker);
  if (at < 0) return text;
  QString out = text;
  return out.replace(at, marker.size(), with);
}

}  // namespace report
