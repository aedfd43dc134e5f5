#include "runtime/valuerecording.h"

#include <utility>
#include <vector>

namespace runtime {
namespace {

struct Listeners {
  std::vector<std::pair<int, ValueListener>> entries;
  int lastId = 0;
};

Listeners& listeners() {
  static Listeners l;
  return l;
}

}  // namespace

int addValueListener(ValueListener listener) {
  Listeners& l = listeners();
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

}  // namespace runtime
