/*
 * Checks the conversions between numbers and text with tables of inputs and expected results.
 * Reading takes the number at the start of the text and ignores the rest, giving 0 when there is
 * none. Writing rounds to a given number of significant digits and gives plain digits without an
 * exponent.
 */
#include <gtest/gtest.h>

#include "platform/textnumbers.h"

TEST(TextNumbers, LeadingIntegerTakesTheDigitsUpToTheFirstOther) {
  // Values beyond the signed range wrap instead of stopping at the limit: 4294967295 is 2^32 - 1
  // and becomes -1, and 2147483648 becomes INT32_MIN.
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},
      {"-16777216", -16777216},
      {"+7", 7},
      {"  12", 12},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"3.9", 3},
      {"4294967295", -1},
      {"32768", 32768},
      {"2147483648", INT32_MIN},
      {"\t\n-5", -5},
      {"7\xC2\xB2", 7},  // UTF-8 for "7²": a non-ASCII character ends the digits
      {"\xC2\xA0"
       "5",
       0},  // a no-break space is not blank
  };
  // The UTF-16 form and the UTF-8 form (read straight from a file's bytes) agree on every text.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::parseLeadingInt(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_EQ(platform::parseLeadingInt(std::string_view(c.text)), c.value) << c.text;
  }
}

TEST(TextNumbers, DecimalsHaveNoExponentAndNoTrailingZeros) {
  // Digits are significant digits, not decimal places: 123456789 at 7 rounds to 123456800.
  const struct {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {0.01f, 7, "0.01"},
      {13.28771f, 7, "13.28771"},
      {-0.00002f, 7, "-0.00002"},
      {5, 7, "5"},
      {0, 7, "0"},
      {1e10, 7, "10000000000"},
      {123456789, 7, "123456800"},
      {0.1, 15, "0.1"},
      {1.0 / 3, 15, "0.333333333333333"},
      {-2.5, 15, "-2.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::formatDecimal(c.value, c.digits).toStdString(), c.text) << c.value;
}

TEST(TextNumbers, DecimalTextReadsItsLeadingNumber) {
  EXPECT_DOUBLE_EQ(platform::parseDecimal(u"13.28771"), 13.28771);
  EXPECT_DOUBLE_EQ(platform::parseDecimal(u"-0.5xyz"), -0.5);
  // An exponent is understood on reading, although formatDecimal writes none.
  EXPECT_DOUBLE_EQ(platform::parseDecimal(u"1e3"), 1000);
  EXPECT_DOUBLE_EQ(platform::parseDecimal(u"5."), 5);
  EXPECT_DOUBLE_EQ(platform::parseDecimal(u".25"), 0.25);
  EXPECT_DOUBLE_EQ(platform::parseDecimal(u"abc"), 0);
  EXPECT_DOUBLE_EQ(platform::parseDecimal(u""), 0);
}
