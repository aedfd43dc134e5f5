// The rich text model under fuzzing: any bytes are loaded; what loads has every "&" marker-like
// run replaced and is written out and loaded again, which must succeed with the same text.

#include <cstdint>
#include <cstdlib>

#include "office/richtext/richtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  office::RichText doc;
  if (!doc.loadRtf(bytes)) return 0;
  for (int at = doc.find(QStringLiteral("&"), 0); at >= 0 && at < doc.textLength();
       at = doc.find(QStringLiteral("&"), doc.selectionEnd())) {
    doc.select(at, at + 2);
    doc.replaceSelection(QStringLiteral("{Ж}\\"));
  }
  office::RichText again;
  if (!again.loadRtf(doc.rtf()) || again.text() != doc.text()) std::abort();
  return 0;
}
