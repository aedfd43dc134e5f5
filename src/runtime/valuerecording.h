#pragma once
// Who is told of every value a watched component reports (events 161 float, 162 integer, 163
// text), beside the watch and the value trace: the history recorder, the station's broker
// publishing. The watch sees the same values whether anyone listens or not.

#include <cstdint>
#include <functional>
#include <span>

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

// Who is told of the float arrays a watched component reports (event 164: a scope's trace): the
// elements, valid for the call only. Nothing is read when nobody listens.
using ArrayListener = std::function<void(const project::ComponentRecord& record, int contact,
                                         std::span<const float> values)>;
int addArrayListener(ArrayListener listener);
void removeArrayListener(int id);

// `reference` names the array lent for the delivery under way or a shared buffer; the count
// reported is one more than its elements.
void recordContactArray(const project::ComponentRecord& record, int contact, std::int32_t reference,
                        std::int32_t reportedCount);

}  // namespace runtime
