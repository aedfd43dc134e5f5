#pragma once
// Recording stand-ins for the applications scripts drive ("Word.Application",
// "Excel.Application"): every member access is logged as text, and every get that has no
// answer set gives a further recording object, so member chains of any length work.

#include <QString>
#include <vector>

#include "automation/variant.h"

#define RECORDER_EXPORT __attribute__((visibility("default")))

namespace recorder {

// "get Word.Documents", "call Word.Documents.Open(\"a.rtf\")", "put Word.Visible = True".
RECORDER_EXPORT std::vector<QString>& calls();
// The value a get or call of this path answers ("Word.ActiveWindow.Selection.Find.Execute").
RECORDER_EXPORT void setAnswer(const QString& path, const automation::Variant& value);
// How many applications exist (created and not yet destroyed).
RECORDER_EXPORT int liveApplications();
// Forgets the calls and the answers.
RECORDER_EXPORT void clear();

}  // namespace recorder
