#pragma once
// Filling a Word report's text, held as rich text: values at their markers, then the markers no
// value was recorded for.

#include <QString>

#include "office/richtext/richtext.h"
#include "report/core/valuesdatabase.h"

namespace report {

// Values go into a Word report as 8-bit text of the system's code page: what passes the Cyrillic
// OEM and ANSI code pages both (other characters become "?"), at most this long.
inline constexpr qsizetype kMaxWordValueLength = 9999;
QString asWordValue(const QString& value);

// Every marker of every entry, entries in order, becomes its value. Only the markers present
// before a replacement are replaced, so a value holding its own marker cannot make it endless.
void fillRichText(office::RichText& text, const ValuesDatabase& values);

// Every remaining "&…/&" becomes "-", the "&" through the first "/&" after it; clipboardMarker
// ("" for none) is left for the clipboard. Ends at the first "&" with no "/&" after it.
void replaceRichTextLeftovers(office::RichText& text, const QString& clipboardMarker);

}  // namespace report
