/*
 * Checks that Guid text in braces parses in either case and prints in upper case, that other
 * shapes are refused, and that created values differ from each other and from null.
 */
#include <gtest/gtest.h>

#include "platform/guid.h"

using platform::Guid;

TEST(Guid, FormatsBracedUpperCaseAndParsesBack) {
  const auto g = Guid::parse(u"{ad0a3a6c-a7b5-4d4d-b34e-5e0128dd687d}");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->toString(), QStringLiteral("{AD0A3A6C-A7B5-4D4D-B34E-5E0128DD687D}"));
  EXPECT_EQ(Guid::parse(g->toString()), g);
  EXPECT_FALSE(g->isNull());
}

TEST(Guid, RejectsEverythingButTheBracedForm) {
  // Each GUID-like text breaks one rule, such as eleven digits in the last group or G as a hex
  // digit.
  for (const char16_t* text :
       {u"", u"AD0A3A6C-A7B5-4D4D-B34E-5E0128DD687D", u"{AD0A3A6C-A7B5-4D4D-B34E-5E0128DD687}",
        u"{AD0A3A6C-A7B5-4D4D-B34E-5E0128DD687DX}", u"{AD0A3A6CXA7B5-4D4D-B34E-5E0128DD687D}",
        u"{GD0A3A6C-A7B5-4D4D-B34E-5E0128DD687D}", u"QOV.Selector.1"})
    EXPECT_FALSE(Guid::parse(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
}

TEST(Guid, CreatesDistinctValues) {
  const Guid a = Guid::create(), b = Guid::create();
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.isNull());
  EXPECT_TRUE(Guid{}.isNull());
}
