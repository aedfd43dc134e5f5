#include "runtime/valuerecording.h"

#include <algorithm>
#include <utility>

#include "automation/lentarrays.h"
#include "runtime/listenertable.h"
#include "runtime/sharedbuffers.h"

namespace runtime {
namespace {

ListenerTable<ValueListener>& listeners() {
  static ListenerTable<ValueListener> l;
  return l;
}

ListenerTable<ArrayListener>& arrayListeners() {
  static ListenerTable<ArrayListener> l;
  return l;
}

}  // namespace

int addValueListener(ValueListener listener) {
  return listeners().add(std::move(listener));
}

void removeValueListener(int id) {
  listeners().remove(id);
}

void recordContactValue(const project::ComponentRecord& record, int contact,
                        automation::DISPID kind, const automation::Variant& value) {
  // Arrays (164) report a count and a buffer reference, not a value of the contact's own.
  if (kind < 161 || kind > 163 || contact < 1 || contact > 100) return;
  listeners().tell(record, contact, kind, value);
}

int addArrayListener(ArrayListener listener) {
  return arrayListeners().add(std::move(listener));
}

void removeArrayListener(int id) {
  arrayListeners().remove(id);
}

void recordContactArray(const project::ComponentRecord& record, int contact, std::int32_t reference,
                        std::int32_t reportedCount) {
  if (arrayListeners().empty() || contact < 1 || contact > 100) return;
  // The count carries one more than the array holds; reading that one would read past its end.
  const std::size_t wanted = reportedCount > 1 ? std::size_t(reportedCount - 1) : 0;
  std::span<const float> values =
      automation::borrowedFloats(reference, static_cast<std::int32_t>(wanted));
  if (values.empty()) {
    const std::size_t n = std::min(wanted, sharedBufferSize(reference) / sizeof(float));
    if (n > 0) values = {reinterpret_cast<const float*>(sharedBuffer(reference)), n};
  }
  if (values.empty()) return;
  arrayListeners().tell(record, contact, values);
}

}  // namespace runtime
