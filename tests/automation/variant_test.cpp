/*
 * Pins down the conversion rules of Variant with a table of cases, then checks that a reference
 * reads and writes the variable it was made from.
 */
#include <gtest/gtest.h>

#include "automation/variant.h"

using namespace automation;

TEST(Variant, ConvertsBetweenTypesAsAutomationDoes) {
  // Ties round to the even neighbour, so -1.5 gives -2. A value outside the target's range is an
  // overflow and is not wrapped: 70000 is above the 32767 a VT_I2 can hold. Reals become text at
  // their own precision, so 0.01f reads 0.01 and not the longer digits of its double.
  const struct {
    Variant from;
    VARTYPE to;
    HRESULT result;
    // Compared only when the result is S_OK; failing rows hold an empty Variant as filler.
    Variant expected;
  } cases[] = {
      {Variant::i4(5), VT_R8, S_OK, Variant::r8(5)},
      {Variant::r8(2.5), VT_I4, S_OK, Variant::i4(2)},  // half to even
      {Variant::r8(3.5), VT_I4, S_OK, Variant::i4(4)},
      {Variant::r4(-1.5f), VT_I2, S_OK, Variant::i2(-2)},
      {Variant::i4(70000), VT_I2, DISP_E_OVERFLOW, Variant()},
      {Variant::i4(-1), VT_UI4, DISP_E_OVERFLOW, Variant()},
      {Variant::ui4(4000000000u), VT_I8, S_OK, Variant::i8(4000000000ll)},
      {Variant::text(QStringLiteral("12")), VT_I4, S_OK, Variant::i4(12)},
      {Variant::text(QStringLiteral("0.25")), VT_R4, S_OK, Variant::r4(0.25f)},
      {Variant::text(QStringLiteral("x")), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
      {Variant::text(QStringLiteral("True")), VT_BOOL, S_OK, Variant::boolean(true)},
      {Variant::i4(0), VT_BOOL, S_OK, Variant::boolean(false)},
      {Variant::i4(7), VT_BOOL, S_OK, Variant::boolean(true)},
      {Variant::boolean(true), VT_I4, S_OK, Variant::i4(-1)},
      {Variant::r4(0.01f), VT_BSTR, S_OK, Variant::text(QStringLiteral("0.01"))},
      {Variant::i4(-16777216), VT_BSTR, S_OK, Variant::text(QStringLiteral("-16777216"))},
      {Variant(), VT_I4, S_OK, Variant::i4(0)},
      {Variant::dispatch(nullptr), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
  };
  // Counts from 0, so "row 4" in a message is the 70000 case.
  int row = 0;
  for (const auto& c : cases) {
    Variant out;
    EXPECT_EQ(c.from.changeType(c.to, out), c.result) << "row " << row;
    if (c.result == S_OK) {
      EXPECT_TRUE(out == c.expected) << "row " << row;
    }
    ++row;
  }
}

TEST(Variant, BooleansAreMinusOneAndByRefWritesTheCallersValue) {
  EXPECT_EQ(Variant::boolean(true).toInt(), -1);
  Variant target = Variant::i4(1);
  Variant ref = Variant::byRef(target);
  EXPECT_TRUE(ref.isByRef());
  EXPECT_EQ(ref.type(), VT_BYREF | VT_I4);
  EXPECT_EQ(ref.toInt(), 1);
  ref.target() = Variant::i4(99);
  EXPECT_EQ(target.toInt(), 99);
  // A reference to a reference names the same value.
  Variant again = Variant::byRef(ref);
  // The write replaces type and value together: target held an integer and now holds text.
  again.target() = Variant::text(QStringLiteral("t"));
  EXPECT_EQ(target.toText(), QStringLiteral("t"));
}
