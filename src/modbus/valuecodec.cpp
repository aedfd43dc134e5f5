/*
 * Converts between device registers and engineering values. Decoding joins the words, interprets
 * them by type and then applies scale and offset; encoding runs the same steps backwards and
 * refuses a value that does not fit. join and split must stay exact inverses for each word order,
 * or a value written would read back differently.
 */
#include "valuecodec.h"

#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace modbus {

namespace {

// The shift works on a wider int, and the cast drops what moved above bit 15: 0x1234 becomes
// 0x3412.
std::uint16_t swapBytes(std::uint16_t w) {
  return static_cast<std::uint16_t>((w >> 8) | (w << 8));
}

// The 32-bit value from the two registers in wire order.
std::uint32_t join(std::uint16_t first, std::uint16_t second, WordOrder order) {
  // Each case brings the registers to high word first. For DCBA, 0x4433 and 0x2211 are exchanged
  // and then byte-swapped to 0x1122 and 0x3344, giving 0x11223344.
  switch (order) {
    case WordOrder::ABCD:
      break;
    case WordOrder::CDAB:
      std::swap(first, second);
      break;
    case WordOrder::BADC:
      first = swapBytes(first);
      second = swapBytes(second);
      break;
    case WordOrder::DCBA:
      std::swap(first, second);
      first = swapBytes(first);
      second = swapBytes(second);
      break;
  }
  return (std::uint32_t{first} << 16) | second;
}

// The inverse of join: 0x11223344 in CDAB order leaves as 0x3344, 0x1122.
Words split(std::uint32_t v, WordOrder order) {
  Words out;
  out.count = 2;
  auto hi = static_cast<std::uint16_t>(v >> 16);
  auto lo = static_cast<std::uint16_t>(v & 0xFFFF);
  switch (order) {
    case WordOrder::ABCD:
      out.w[0] = hi, out.w[1] = lo;
      break;
    case WordOrder::CDAB:
      out.w[0] = lo, out.w[1] = hi;
      break;
    case WordOrder::BADC:
      out.w[0] = swapBytes(hi), out.w[1] = swapBytes(lo);
      break;
    case WordOrder::DCBA:
      out.w[0] = swapBytes(lo), out.w[1] = swapBytes(hi);
      break;
  }
  return out;
}

template <typename T>
std::optional<std::int64_t> roundedInto(double raw) {
  const double r = std::round(raw);
  // Rounding comes before the range check, so for Int16 32767.4 fits and 32767.5 does not. The
  // negated form also refuses NaN, for which both comparisons are false.
  if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
        r <= static_cast<double>(std::numeric_limits<T>::max())))
    return std::nullopt;
  return static_cast<std::int64_t>(r);
}

}  // namespace

double decodeRegisters(std::span<const std::uint16_t> words, const Point& p) {
  double raw = 0;
  if (isBitTable(p.table)) {
    raw = words.empty() ? 0 : (words[0] ? 1 : 0);
  } else if (p.units() == 1 || words.size() < 2) {
    const std::uint16_t w = words.empty() ? 0 : words[0];
    // The same register 0xFFFE is -2 as Int16 and 65534 as UInt16.
    raw = p.type == DataType::Int16 ? static_cast<double>(static_cast<std::int16_t>(w)) : w;
  } else {
    const std::uint32_t v = join(words[0], words[1], p.order);
    switch (p.type) {
      case DataType::Int32:
        raw = static_cast<std::int32_t>(v);
        break;
      case DataType::Float32:
        raw = std::bit_cast<float>(v);
        break;
      default:
        // Only UInt32 arrives here, since the 16-bit types occupy one unit and take the branch
        // above.
        raw = v;
        break;
    }
  }
  return raw * p.scale + p.offset;
}

std::optional<Words> encodeRegisters(double value, const Point& p) {
  if (!std::isfinite(value) || p.scale == 0 || !std::isfinite(p.scale)) return std::nullopt;
  const double raw = (value - p.offset) / p.scale;
  // Catches an offset that is not finite and a division by a tiny scale that overflows.
  if (!std::isfinite(raw)) return std::nullopt;
  Words out;
  if (isBitTable(p.table)) {
    // Not rounded: a raw value of 0.3 already sets the bit.
    out.w[0] = raw != 0 ? 1 : 0;
    return out;
  }
  switch (p.type) {
    case DataType::Int16:
      if (const auto v = roundedInto<std::int16_t>(raw)) {
        // A negative number goes out as its two's complement pattern, -2 as 0xFFFE.
        out.w[0] = static_cast<std::uint16_t>(static_cast<std::int16_t>(*v));
        return out;
      }
      return std::nullopt;
    case DataType::UInt16:
      if (const auto v = roundedInto<std::uint16_t>(raw)) {
        out.w[0] = static_cast<std::uint16_t>(*v);
        return out;
      }
      return std::nullopt;
    case DataType::Int32:
      if (const auto v = roundedInto<std::int32_t>(raw))
        return split(static_cast<std::uint32_t>(static_cast<std::int32_t>(*v)), p.order);
      return std::nullopt;
    case DataType::UInt32:
      if (const auto v = roundedInto<std::uint32_t>(raw))
        return split(static_cast<std::uint32_t>(*v), p.order);
      return std::nullopt;
    case DataType::Float32: {
      // Converting a double beyond float's range would be undefined, so it is refused first;
      // within the range the value is rounded to a nearby float.
      if (std::fabs(raw) > std::numeric_limits<float>::max()) return std::nullopt;
      return split(std::bit_cast<std::uint32_t>(static_cast<float>(raw)), p.order);
    }
  }
  return std::nullopt;
}

}  // namespace modbus
