#pragma once
// Arrays lent to partners for the length of one delivery (RefreshData2). The bus carries an array
// reference as a 32-bit integer, which cannot hold an address in a 64-bit process; so the sender
// lends the array under a small number from this table while it calls, and the receiver looks
// the number up, with the length checked. An unknown or expired number gives nothing, never a
// stray read. The table lives in the automation library, so every module of the process shares it.
// User-interface thread only (deliveries run there).

#include <QString>
#include <cstdint>
#include <span>
#include <variant>

namespace automation {

class LentArray {
 public:
  // Code 101 (floats) and code 104 (texts) of RefreshData2.
  explicit LentArray(std::span<const float> values);
  explicit LentArray(std::span<const QString> texts);
  ~LentArray();
  LentArray(const LentArray&) = delete;
  LentArray& operator=(const LentArray&) = delete;
  std::int32_t reference() const { return m_reference; }

 private:
  std::int32_t m_reference;
};

// The lent array under `reference`, when it is lent now, holds elements of that kind and at
// least `count` of them: its first `count` elements; otherwise empty.
std::span<const float> borrowedFloats(std::int32_t reference, std::int32_t count);
std::span<const QString> borrowedTexts(std::int32_t reference, std::int32_t count);

}  // namespace automation
