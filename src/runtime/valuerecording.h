#pragma once
// Who is told of every value a watched component reports (events 161 float, 162 integer, 163
// text), beside the watch and the value trace: the history recorder, the station's broker
// publishing. The watch sees the same values whether anyone listens or not.

#include <functional>

#include "automation/variant.h"

namespace project {
class ComponentRecord;
}

namespace runtime {

// `record` is the reporting component's design twin (`storeContactValue` passes the pair of
// reports its twins make of one value once), `contact` 1 … 100.
using ValueListener =
    std::function<void(const project::ComponentRecord& record, int contact, automation::DISPID kind,
                       const automation::Variant& value)>;
// Returns the number removeValueListener takes.
int addValueListener(ValueListener listener);
void removeValueListener(int id);

void recordContactValue(const project::ComponentRecord& record, int contact,
                        automation::DISPID kind, const automation::Variant& value);

}  // namespace runtime
