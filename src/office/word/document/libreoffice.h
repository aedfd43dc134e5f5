#pragma once
// Document conversions by LibreOffice without a window: one `soffice --headless --convert-to` run
// per conversion, each with a profile of its own (so parallel runs and a user's open LibreOffice
// never share one), in a session of its own (so a run that overstays is killed with every process
// it started), bounded by a timeout.

#include <QString>

namespace office {

// How long one conversion may take; LibreOffice's first start in a fresh profile is the slow
// part (several seconds on a loaded machine).
inline constexpr int kConversionTimeoutMs = 120'000;

// The soffice program on PATH, or "" when there is none.
QString findLibreOffice();

struct Conversion {
  QString program;  // soffice, or a stand-in that takes its arguments
  int timeoutMs = kConversionTimeoutMs;
};

// Converts `source` into `target` in the format `filter` names (an extension LibreOffice knows:
// "rtf", "doc", "docx"). The target is replaced only when the conversion succeeded; otherwise it
// stays as it was and *error says why.
bool convertDocument(const Conversion& conversion, const QString& source, const QString& filter,
                     const QString& target, QString* error);

}  // namespace office
