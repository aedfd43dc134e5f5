#pragma once
// The marker syntax of report templates: "&", a name, "/&" (&U1/& for the variable U1).

#include <QString>

#include "report/core/valuesdatabase.h"

namespace report {

// Every marker of an entry's name becomes the entry's value, entries in database order. A value
// is not searched again for its own marker (or an earlier entry's), so a value that contains a
// marker cannot make the replacement endless; markers of later entries inside a value are
// replaced, as a replacement entry by entry would do.
QString fillMarkers(const QString& text, const ValuesDatabase& values);

// Every remaining "&…/&" becomes "-", from the first "&" on; the pass ends at the first "&" that
// has no "/&" after it, and the text from there on stays as it is.
QString replaceLeftoverMarkers(const QString& text);

// The first marker of `name` replaced by `with` (the clipboard paste); the text unchanged when
// there is none.
QString replaceFirstMarker(const QString& text, const QString& name, const QString& with);

inline QString markerOf(const QString& name) {
  return u'&' + name + QStringLiteral("/&");
}

}  // namespace report
