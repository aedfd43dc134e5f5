#pragma once
// A probe for long runs: while a trace file is open, every contact value a watched component
// reports (events 161 … 164) becomes one line of it,
//   <ms since the epoch> TAB <record> TAB <caption> TAB <contact> TAB <kind> TAB <value>
// with kind f (float), i (integer), t (text) or a (array; the value is its count). Wall-clock time,
// so that a script can set the lines beside what it did to the program's peers at the time.

#include <QString>

#include "automation/variant.h"

namespace project {
class CCommon;
}

namespace runtime {

// Opens (truncates) the trace file; false when it cannot be written. User-interface thread only.
bool openValueTrace(const QString& path);
void closeValueTrace();

// One line, when a trace is open; tabs and line breaks in texts become spaces.
void traceContactValue(const project::CCommon& common, int record, automation::DISPID kind,
                       int contact, const automation::Variant& value);

}  // namespace runtime
