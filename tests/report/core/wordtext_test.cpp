// A Word report's text filled in its rich text: values at markers split by formatting, the
// leftover pass sparing the clipboard marker, and values as the system's 8-bit text.

#include "report/core/wordtext.h"

#include <gtest/gtest.h>

using report::ValuesDatabase;

namespace {

// A marker split by a bold group, one in a second paragraph, the clipboard marker, "&&".
const QByteArray kRtf =
    "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 {\\b &NA}ME/& x &V/&\\par "
    "&BUF/& &LEFT/& && z}";

struct FillCase {
  const char* name;
  std::vector<std::pair<const char*, QString>> values;
  bool leftovers;
  const char* clipboardMarker;
  QString text;
};

const FillCase kFills[] = {
    {"values",
     {{"NAME", QStringLiteral("Иванов")}, {"V", QStringLiteral("1")}},
     false,
     "",
     QStringLiteral("Иванов x 1\r&BUF/& &LEFT/& && z")},
    // Replaced once where it was: a value holding its own marker ends.
    {"own marker",
     {{"V", QStringLiteral("&V/&!")}},
     false,
     "",
     QStringLiteral("&NAME/& x &V/&!\r&BUF/& &LEFT/& && z")},
    // The pass ends at the "&" with no "/&" after it.
    {"leftovers", {}, true, "&BUF/&", QStringLiteral("- x -\r&BUF/& - && z")},
    {"no clipboard variable", {}, true, "", QStringLiteral("- x -\r- - && z")},
    // What either Cyrillic code page lacks becomes "?": € is only in 1251, ü in neither.
    {"code pages",
     {{"V", QStringLiteral("Ключ €ü°№")}},
     false,
     "",
     QStringLiteral("&NAME/& x Ключ ??°№\r&BUF/& &LEFT/& && z")},
    {"long value",
     {{"NAME", QString(10000, u'x')}, {"V", QString()}},
     false,
     "",
     QString(9999, u'x') + QStringLiteral(" x \r&BUF/& &LEFT/& && z")},
};

class WordTextFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(WordTextFill, TheTextReadsAsExpectedAndItsRtfReadsTheSame) {
  office::RichText text;
  ASSERT_TRUE(text.loadRtf(kRtf));
  ValuesDatabase values;
  for (const auto& [name, value] : GetParam().values) values.set(QString::fromLatin1(name), value);
  report::fillRichText(text, values);
  if (GetParam().leftovers)
    report::replaceRichTextLeftovers(text, QString::fromLatin1(GetParam().clipboardMarker));
  EXPECT_EQ(text.text(), GetParam().text);

  office::RichText reread;
  ASSERT_TRUE(reread.loadRtf(text.rtf()));
  EXPECT_EQ(reread.text(), GetParam().text);
  EXPECT_TRUE(text.rtf().contains("{\\fonttbl{\\f0 Arial;}}"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WordTextFill, ::testing::ValuesIn(kFills), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
});

}  // namespace
