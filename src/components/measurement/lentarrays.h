#pragma once
// Arrays lent to partners during one delivery. The bus carries an array reference as a 32-bit
// integer, which cannot hold an address on a 64-bit machine; so the sender lends the array under
// a small number from this table for the length of the call and the receiver looks it up, with
// its length checked. An unknown or expired number gives nothing, never a stray read.

#include <cstdint>
#include <span>

namespace measurement {

class LentArray {
 public:
  explicit LentArray(std::span<const float> values);
  ~LentArray();
  LentArray(const LentArray&) = delete;
  LentArray& operator=(const LentArray&) = delete;
  std::int32_t reference() const { return m_reference; }

 private:
  std::int32_t m_reference;
};

// The lent array under `reference`, when it is lent now and holds at least `count` elements.
std::span<const float> borrowedArray(std::int32_t reference, std::int32_t count);

}  // namespace measurement
