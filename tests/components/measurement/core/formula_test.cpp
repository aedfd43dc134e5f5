/*
 * Checks formula parsing and evaluation as two separate stages. Parsing text yields a Formula and
 * fills a FormulaError with a position and message, while evaluating takes the inputs a, b, c, d
 * in that order and returns an empty optional when there is no finite result. Tables of cases
 * cover values and error positions, and a last test covers limits, blank text and the mask of
 * inputs used.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "components/measurement/core/formula.h"

using namespace measurement;

TEST(FormulaTest, EvaluatesByPrecedenceWithFunctionsAndInputs) {
  struct Case {
    const char* text;
    double value;
  };
  // a = 2, b = 3, c = -1, d = 0.5
  const Case cases[] = {
      {"2*a + sin(b)", 4 + std::sin(3.0)},
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"2 ^ 3 ^ 2", 512},  // right-associative
      {"-2 ^ 2", -4},      // unary minus below the power
      {"2 ^ -1", 0.5},
      {"10 - 4 - 3", 3},  // left-associative
      {"12 / 4 / 3", 1},
      {"7 % 4", 3},
      {"a < b", 1},
      {"a >= b", 0},
      {"a == 2 && b != 3", 0},
      {"a == 2 || b != 3", 1},
      {"!c", 0},
      {"!(a - 2)", 1},
      {"1 + 2 < 4", 1},  // arithmetic binds tighter than comparison
      {"c < 0 ? -c : c", 1},
      {"max(a, b) + min(c, d)", 2},
      {"pow(a, 10)", 1024},
      {"atan2(1, 1) * 4", std::numbers::pi},
      {"sqrt(abs(c) * 16)", 4},
      {"ln(e) + log10(1000) + log2(8)", 7},
      {"floor(d) + ceil(d) + round(2.5) + sign(c)", 3},
      {"hypot(3, 4)", 5},
      {"1.5e3 + .5", 1500.5},
      {"  a\t*\nb  ", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormulaError error;
    // A fresh error for each case keeps the position printed on failure from being a leftover of
    // an earlier one.
    const Formula f = Formula::parse(QString::fromLatin1(c.text), &error);
    ASSERT_TRUE(f.valid()) << error.position << " " << error.message.toStdString();
    const std::optional<double> v = f.evaluate({2, 3, -1, 0.5});
    ASSERT_TRUE(v.has_value());
    // The tolerance is absolute up to 1 and relative above it: about 1e-9 for the expected 1024.
    EXPECT_NEAR(*v, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
  }
}

TEST(FormulaTest, ErrorsNameTheirPosition) {
  struct Case {
    // A QString rather than a char pointer, because the last case holds Cyrillic letters that
    // Latin-1 cannot carry.
    QString text;
    int position;
  };
  // Positions count characters from 0. Text that ends too soon is reported at its length, so "2 *"
  // gives 3. A surplus argument points at the function's name, a lacking one at the closing
  // bracket: 0 for "sin(1, 2)", 5 for "max(1)".
  const Case cases[] = {
      {"2 *", 3},   {"2 + * 3", 4},   {"(1 + 2", 6}, {"1 + 2)", 5}, {"foo(a)", 0},
      {"a + x", 4}, {"sin(1, 2)", 0}, {"max(1)", 5}, {"sin 1", 4},  {"1 2", 2},
      {"a = b", 2}, {"1 ? 2", 5},     {"1..2", 0},   {"#", 0},      {"a + бета", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    FormulaError error;
    const Formula f = Formula::parse(c.text, &error);
    EXPECT_FALSE(f.valid());
    EXPECT_EQ(error.position, c.position);
    EXPECT_FALSE(error.message.isEmpty());
  }
}

TEST(FormulaTest, HostileTextAndNonFiniteResultsFailQuietly) {
  FormulaError error;
  EXPECT_FALSE(Formula::parse(QString(10000, u'('), &error).valid());
  EXPECT_FALSE(error.message.isEmpty());
  // A run of digits has no other syntax error, so the length limit alone is tested.
  EXPECT_FALSE(Formula::parse(QString(Formula::kMaxLength + 1, u'1'), &error).valid());
  // The error still holds the previous failure's message, so parse must clear it for blank text.
  const Formula empty = Formula::parse(QStringLiteral("   "), &error);
  EXPECT_FALSE(empty.valid());
  EXPECT_TRUE(error.message.isEmpty());  // no formula is not an error
  EXPECT_FALSE(empty.evaluate({}).has_value());
  // A long flat sum is not nesting.
  QString sum = QStringLiteral("1");
  for (int i = 0; i < 1500; ++i) sum += QStringLiteral("+1");
  const Formula flat = Formula::parse(sum, &error);
  ASSERT_TRUE(flat.valid());
  EXPECT_EQ(*flat.evaluate({}), 1501);
  // Each of these parses; the failure comes from the values, such as 1 / 0, or from overflow, as
  // 10 to the 400th exceeds a double.
  for (const char* text : {"a / b", "a % b", "sqrt(c)", "ln(b)", "fmod(a, b)", "pow(10, 400)"}) {
    SCOPED_TRACE(text);
    const Formula f = Formula::parse(QString::fromLatin1(text), &error);
    ASSERT_TRUE(f.valid());
    EXPECT_FALSE(f.evaluate({1, 0, -1, 0}).has_value());
  }
  // Bit i stands for input i: b sets bit 1 and d bit 3, giving 2 + 8 = 10.
  EXPECT_EQ(Formula::parse(QStringLiteral("b + d"), &error).inputsUsed(), 0b1010u);
}
