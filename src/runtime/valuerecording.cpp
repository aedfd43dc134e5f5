#include "runtime/valuerecording.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "automation/lentarrays.h"
#include "runtime/sharedbuffers.h"

namespace runtime {
namespace {

template <class Listener>
struct Listeners {
  std::vector<std::pair<int, Listener>> entries;
  int lastId = 0;
};

Listeners<ValueListener>& listeners() {
  static Listeners<ValueListener> l;
  return l;
}

Listeners<ArrayListener>& arrayListeners() {
  static Listeners<ArrayListener> l;
  return l;
}

}  // namespace

int addValueListener(ValueListener listener) {
  auto& l = listeners();
  l.entries.emplace_back(++l.lastId, std::move(listener));
  return l.lastId;
}

void removeValueListener(int id) {
  std::erase_if(listeners().entries, [id](const auto& entry) { return entry.first == id; });
}

void recordContactValue(const project::ComponentRecord& record, int contact,
                        automation::DISPID kind, const automation::Variant& value) {
  // Arrays (164) report a count and a buffer reference, not a value of the contact's own.
  if (kind < 161 || kind > 163 || contact < 1 || contact > 100) return;
  // By index: a listener may add or remove listeners while it is told.
  const std::vector<std::pair<int, ValueListener>>& entries = listeners().entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ValueListener listener = entries[i].second;
    listener(record, contact, kind, value);
  }
}

int addArrayListener(ArrayListener listener) {
  auto& l = arrayListeners();
  l.entries.emplace_back(++l.lastId, std::move(listener));
  return l.lastId;
}

void removeArrayListener(int id) {
  std::erase_if(arrayListeners().entries, [id](const auto& entry) { return entry.first == id; });
}

void recordContactArray(const project::ComponentRecord& record, int contact, std::int32_t reference,
                        std::int32_t reportedCount) {
  const auto& entries = arrayListeners().entries;
  if (entries.empty() || contact < 1 || contact > 100) return;
  // The count carries one more than the array holds; reading that one would read past its end.
  const std::size_t wanted = reportedCount > 1 ? std::size_t(reportedCount - 1) : 0;
  std::span<const float> values =
      automation::borrowedFloats(reference, static_cast<std::int32_t>(wanted));
  if (values.empty()) {
    const std::size_t n = std::min(wanted, sharedBufferSize(reference) / sizeof(float));
    if (n > 0) values = {reinterpret_cast<const float*>(sharedBuffer(reference)), n};
  }
  if (values.empty()) return;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ArrayListener listener = entries[i].second;
    listener(record, contact, values);
  }
}

}  // namespace runtime
