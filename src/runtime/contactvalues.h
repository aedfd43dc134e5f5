#pragma once
// The contact values components report in watch mode (events 161 float, 162 integer, 163 text,
// 164 array count and reference).

#include <functional>

#include "runtime/componentevents.h"

namespace runtime {

// Keeps the event's value in the contact slot of the firing record and, for an operator twin, of
// its design twin (first); `stored` is told of each record written. The value listeners
// (`recordContactValue`) hear it with the design twin, once for the pair of reports the two twins
// make of one value.
void storeContactValue(ComponentEvent& event, const std::function<void(int record)>& stored);

// A new run pairs the twins' reports afresh: a report left unanswered by the last run is no
// partner of the first one of this run.
void forgetUnpairedReports(project::CCommon& common);

}  // namespace runtime
