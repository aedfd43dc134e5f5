/*
 * Keeps the spans now on loan in one stack, where a loan's number is its depth when pushed. A
 * LentArray pushes when constructed and pops when destroyed; the lookups hand out views, and the
 * elements stay with the sender.
 */
#include "automation/lentarrays.h"

#include <vector>

namespace automation {

namespace {

using Loan = std::variant<std::span<const float>, std::span<const QString>>;

// Deliveries nest (a receiver may send on), so loans form a stack; numbers start at 1.
std::vector<Loan>& loans() {
  static std::vector<Loan> table;
  return table;
}

template <typename T>
std::span<const T> borrowed(std::int32_t reference, std::int32_t count) {
  const auto& table = loans();
  if (reference < 1 || static_cast<std::size_t>(reference) > table.size() || count < 0) return {};
  const auto* lent =
      std::get_if<std::span<const T>>(&table[static_cast<std::size_t>(reference) - 1]);
  // A loan of 8 elements asked for 3 gives the first 3; asked for 9 it gives an empty span, not a
  // shortened one.
  if (!lent || static_cast<std::size_t>(count) > lent->size()) return {};
  return lent->first(static_cast<std::size_t>(count));
}

}  // namespace

LentArray::LentArray(std::span<const float> values) {
  loans().push_back(values);
  m_reference = static_cast<std::int32_t>(loans().size());
}

LentArray::LentArray(std::span<const QString> texts) {
  loans().push_back(texts);
  m_reference = static_cast<std::int32_t>(loans().size());
}

LentArray::~LentArray() {
  // Removes the top entry whichever object this is, so loans must end in reverse order, as nested
  // local variables do.
  loans().pop_back();
}

std::span<const float> borrowedFloats(std::int32_t reference, std::int32_t count) {
  return borrowed<float>(reference, count);
}

std::span<const QString> borrowedTexts(std::int32_t reference, std::int32_t count) {
  return borrowed<QString>(reference, count);
}

}  // namespace automation
