#pragma once
// Registers to numbers and back, in the point's data type, word order, scale and offset.

#include <cstdint>
#include <optional>
#include <span>

#include "point.h"

namespace modbus {

// The engineering value of the registers (one or two, as the type needs): raw × scale + offset.
double decodeRegisters(std::span<const std::uint16_t> words, const Point& p);

// The registers for an engineering value: (value − offset) / scale, rounded for the integer
// types. Nullopt when that is no number or lies outside the type's range (nothing is written).
struct Words {
  std::uint16_t w[2] = {0, 0};
  int count = 1;
};
std::optional<Words> encodeRegisters(double value, const Point& p);

}  // namespace modbus
