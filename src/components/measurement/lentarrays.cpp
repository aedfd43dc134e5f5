#include "lentarrays.h"

#include <vector>

namespace measurement {

namespace {

// Deliveries nest (a receiver may send on), so loans form a stack; numbers start at 1.
std::vector<std::span<const float>>& loans() {
  static std::vector<std::span<const float>> table;
  return table;
}

}  // namespace

LentArray::LentArray(std::span<const float> values) {
  loans().push_back(values);
  m_reference = static_cast<std::int32_t>(loans().size());
}

LentArray::~LentArray() {
  loans().pop_back();
}

std::span<const float> borrowedArray(std::int32_t reference, std::int32_t count) {
  const auto& table = loans();
  if (reference < 1 || static_cast<std::size_t>(reference) > table.size() || count < 0) return {};
  const std::span<const float> lent = table[static_cast<std::size_t>(reference) - 1];
  if (static_cast<std::size_t>(count) > lent.size()) return {};
  return lent.first(static_cast<std::size_t>(count));
}

}  // namespace measurement
