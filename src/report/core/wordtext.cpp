/*
 * Converts recorded values to the text Word takes, puts them in place of their markers, and then
 * turns the markers still left into dashes. Both passes search from a position and replace through
 * the text's selection, so they move it. The leftover pass has to follow the filling, or it would
 * wipe out markers that still have a value.
 */
#include "report/core/wordtext.h"

#include "platform/codepages.h"
#include "report/core/templatetext.h"

namespace report {

using platform::CodePage;

QString asWordValue(const QString& value) {
  const QString cut = value.left(kMaxWordValueLength);
  const QString oem = platform::decode(CodePage::Cp866, platform::encode(CodePage::Cp866, cut));
  return platform::decode(CodePage::Cp1251, platform::encode(CodePage::Cp1251, oem));
}

void fillRichText(office::RichText& text, const ValuesDatabase& values) {
  for (const VarS& entry : values.entries()) {
    const QString marker = markerOf(entry.name);
    const QString value = asWordValue(entry.value);
    for (int at = text.find(marker, 0); at >= 0; at = text.find(marker, text.selectionEnd())) {
      text.select(at, at + static_cast<int>(marker.size()));
      text.replaceSelection(value);
    }
  }
}

void replaceRichTextLeftovers(office::RichText& text, const QString& clipboardMarker) {
  const QString end = QStringLiteral("/&");
  for (int amp = text.find(QStringLiteral("&"), 0); amp >= 0;) {
    const int close = text.find(end, amp);
    if (close < 0) break;
    text.select(amp, close + static_cast<int>(end.size()));
    if (!clipboardMarker.isEmpty() && text.selectedText() == clipboardMarker) {
      amp = text.find(QStringLiteral("&"), text.selectionEnd());
      continue;
    }
    text.replaceSelection(QStringLiteral("-"));
    // The search resumes at the new dash, since the text behind it has shifted: "&A/&&B/&" becomes
    // "-&B/&", with the next marker at 1.
    amp = text.find(QStringLiteral("&"), amp);
  }
}

}  // namespace report
