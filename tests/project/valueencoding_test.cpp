/*
 * Checks the text forms of booleans, numbers, colours and GUIDs by writing known values and
 * reading known texts, including malformed ones.
 */
#include <gtest/gtest.h>

#include "project/valueencoding.h"

using namespace project::encoding;

TEST(ValueEncoding, BooleansAreTrueOnlyForExactlyTrue) {
  // Only an empty text yields the fallback. Any other text that is not exactly True reads as
  // false, which is why those rows use a true fallback.
  const struct {
    const char* text;
    bool fallback;
    bool value;
  } cases[] = {{"True", false, true}, {"False", true, false}, {"true", true, false},
               {"TRUE", true, false}, {"1", true, false},     {"", true, true},
               {"", false, false},    {" True", true, false}};
  for (const auto& c : cases) {
    // The two overloads take different string types and must agree on every row.
    EXPECT_EQ(readBool(QString::fromLatin1(c.text), c.fallback), c.value) << c.text;
    EXPECT_EQ(readBool(std::string_view(c.text), c.fallback), c.value) << c.text;
  }
  EXPECT_EQ(writeBool(true), QStringLiteral("True"));
  EXPECT_EQ(writeBool(false), QStringLiteral("False"));
}

TEST(ValueEncoding, ColoursAreSignedAndUnsignedValuesKeepTheirBits) {
  // Read as a signed 32-bit number, 0xFF000000 is 4278190080 - 4294967296 = -16777216; casting
  // back restores the bits.
  EXPECT_EQ(writeColour(0xFF000000u), QStringLiteral("-16777216"));
  EXPECT_EQ(static_cast<std::uint32_t>(readInt(QStringLiteral("-16777216"))), 0xFF000000u);
  EXPECT_EQ(writeUint(4294967295u), QStringLiteral("4294967295"));
  EXPECT_EQ(static_cast<std::uint32_t>(readInt(QStringLiteral("4294967295"))), 4294967295u);
  EXPECT_EQ(writeInt(-19), QStringLiteral("-19"));
  // Leading digits count and the rest is dropped; without any, the result is 0.
  EXPECT_EQ(readInt(QStringLiteral("19px")), 19);
  EXPECT_EQ(readInt(QStringLiteral("px")), 0);
}

TEST(ValueEncoding, GuidsAndDecimals) {
  const auto g = readGuid(QStringLiteral("{ad0a3a6c-a7b5-4d4d-b34e-5e0128dd687d}"));
  ASSERT_TRUE(g);
  EXPECT_EQ(writeGuid(*g), QStringLiteral("{AD0A3A6C-A7B5-4D4D-B34E-5E0128DD687D}"));
  EXPECT_FALSE(readGuid(QStringLiteral("")));
  EXPECT_FALSE(readGuid(QStringLiteral("{broken}")));
  EXPECT_EQ(writeFloat(0.01f), QStringLiteral("0.01"));
  EXPECT_EQ(writeFloat(13.28771f), QStringLiteral("13.28771"));
  // Small values keep plain decimals instead of an exponent.
  EXPECT_EQ(writeFloat(-0.00002f), QStringLiteral("-0.00002"));
  EXPECT_EQ(writeDouble(0.1), QStringLiteral("0.1"));
  EXPECT_FLOAT_EQ(static_cast<float>(readDecimal(writeFloat(13.28771f))), 13.28771f);
}
