// Registers to numbers and back: every data type and word order against words worked out by
// hand, scale and offset, and the values a type cannot hold.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "modbus/valuecodec.h"

namespace {

using namespace modbus;

// Words stand in register order, lowest address first. Both directions are checked with scale 1
// and offset 0, so value is the bare number the registers hold.
struct Case {
  DataType type;
  WordOrder order;
  std::vector<std::uint16_t> words;
  double value;
};

Point pointOf(DataType t, WordOrder o, double scale = 1, double offset = 0) {
  Point p;
  p.type = t;
  p.order = o;
  p.scale = scale;
  p.offset = offset;
  return p;
}

TEST(ValueCodec, EveryTypeAndWordOrderBothWays) {
  // -100000 is 0xFFFE7960 as a 32-bit two's complement number. ABCD keeps it as FFFE 7960, CDAB
  // swaps the words to 7960 FFFE, BADC swaps the bytes inside each word to FEFF 6079, and DCBA
  // does both, giving 6079 FEFF.
  const Case cases[] = {
      {DataType::Int16, WordOrder::ABCD, {0xFFFB}, -5},
      {DataType::UInt16, WordOrder::ABCD, {0xFFFB}, 65531},
      {DataType::Int32, WordOrder::ABCD, {0xFFFE, 0x7960}, -100000},
      {DataType::Int32, WordOrder::CDAB, {0x7960, 0xFFFE}, -100000},
      {DataType::Int32, WordOrder::BADC, {0xFEFF, 0x6079}, -100000},
      {DataType::Int32, WordOrder::DCBA, {0x6079, 0xFEFF}, -100000},
      {DataType::UInt32, WordOrder::ABCD, {0x1234, 0x5678}, 0x12345678},
      {DataType::UInt32, WordOrder::CDAB, {0x5678, 0x1234}, 0x12345678},
      {DataType::UInt32, WordOrder::ABCD, {0xFFFF, 0xFFFF}, 4294967295.0},
      {DataType::Float32, WordOrder::ABCD, {0x3FC0, 0x0000}, 1.5},
      {DataType::Float32, WordOrder::CDAB, {0x0000, 0x3FC0}, 1.5},
      {DataType::Float32, WordOrder::BADC, {0xC03F, 0x0000}, 1.5},
      {DataType::Float32, WordOrder::DCBA, {0x0000, 0xC03F}, 1.5},
      {DataType::Float32, WordOrder::ABCD, {0xC2F6, 0xE979}, -123.456f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << "/" << int(c.order) << " " << c.value);
    const Point p = pointOf(c.type, c.order);
    // Exact equality works because every expected value is one its type can represent. The
    // -123.456f case needs its suffix: the double -123.456 differs from the nearest float and
    // would not match.
    EXPECT_EQ(decodeRegisters(c.words, p), c.value);
    const auto w = encodeRegisters(c.value, p);
    ASSERT_TRUE(w);
    ASSERT_EQ(static_cast<std::size_t>(w->count), c.words.size());
    for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(w->w[i], c.words[i]) << i;
  }
}

TEST(ValueCodec, ScaleAndOffsetAndRounding) {
  const Point p = pointOf(DataType::Int16, WordOrder::ABCD, 0.1, -40);
  const std::uint16_t raw[] = {652};  // 65.2 − 40
  EXPECT_NEAR(decodeRegisters(raw, p), 25.2, 1e-9);
  const auto w = encodeRegisters(25.2, p);
  ASSERT_TRUE(w);
  // The way back is (25.2 + 40) / 0.1 = 652. Since 0.1 has no exact binary form, the quotient may
  // fall a hair beside 652, and rounding absorbs that.
  EXPECT_EQ(w->w[0], 652);
  // Integers are rounded to the nearest, not cut.
  EXPECT_EQ(encodeRegisters(6.6, pointOf(DataType::UInt16, WordOrder::ABCD))->w[0], 7);
  // -6.6 rounds to -7, which is 0xFFF9 in 16-bit two's complement; cutting would give -6, or
  // 0xFFFA.
  EXPECT_EQ(encodeRegisters(-6.6, pointOf(DataType::Int16, WordOrder::ABCD))->w[0], 0xFFF9);
}

TEST(ValueCodec, RefusesWhatTheTypeCannotHold) {
  // The integer cases sit just past their type's limits. -0.6 is refused for UInt32 because it
  // rounds to -1, and 1e39 is finite as a double but beyond the largest float, about 3.4e38.
  const struct {
    DataType type;
    double value;
  } refused[] = {{DataType::UInt16, -1},          {DataType::UInt16, 65536},
                 {DataType::Int16, 32768},        {DataType::Int16, -32769},
                 {DataType::Int32, 2147483648.},  {DataType::UInt32, -0.6},
                 {DataType::UInt32, 4294967296.}, {DataType::Float32, 1e39},
                 {DataType::Int16, NAN},          {DataType::Float32, INFINITY}};
  for (const auto& r : refused)
    EXPECT_FALSE(encodeRegisters(r.value, pointOf(r.type, WordOrder::ABCD)))
        << int(r.type) << " " << r.value;
  EXPECT_FALSE(encodeRegisters(1, pointOf(DataType::Int16, WordOrder::ABCD, 0)));  // scale 0
}

TEST(ValueCodec, BitsAreZeroOrOne) {
  Point coil;
  coil.table = Table::Coils;
  coil.type = DataType::Float32;  // the type does not matter for a bit
  const std::uint16_t on[] = {1};
  EXPECT_EQ(decodeRegisters(on, coil), 1);
  EXPECT_EQ(coil.units(), 1);
  // A bit is set by any nonzero number here, not by rounding, which would turn 0.3 into 0.
  EXPECT_EQ(encodeRegisters(0.3, coil)->w[0], 1);
  EXPECT_EQ(encodeRegisters(0, coil)->w[0], 0);
}

}  // namespace
