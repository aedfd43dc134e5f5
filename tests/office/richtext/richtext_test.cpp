// The rich text model: markers found in the visible text wherever the source splits them,
// replaced with escaped values, the rest of the document written back byte for byte.

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "office/richtext/richtext.h"

namespace office {
namespace {

struct Split {
  const char* how;
  const char* rtf;
};

// Replaces every occurrence of marker, as a report fills its markers, and returns how many.
int replaceAll(RichText& doc, const QString& marker, const QString& value) {
  int count = 0;
  for (int at = doc.find(marker, 0); at >= 0; at = doc.find(marker, doc.selectionEnd())) {
    doc.select(at, at + static_cast<int>(marker.size()));
    EXPECT_EQ(doc.selectedText(), marker);
    doc.replaceSelection(value);
    ++count;
  }
  return count;
}

TEST(RichText, FindsAndReplacesMarkersWhereverTheSourceSplitsThem) {
  const Split splits[] = {
      {"plain", R"({\rtf1\ansi\ansicpg1251 Before &NAME& after\par})"},
      {"control word", R"({\rtf1\ansi\ansicpg1251 Before &NA\b ME\b0 & after\par})"},
      {"group", R"({\rtf1\ansi\ansicpg1251 Before &NA{\b ME}& after\par})"},
      {"source line break", "{\\rtf1\\ansi\\ansicpg1251 Before &NA\r\nME& after\\par}"},
      {"hex character", R"({\rtf1\ansi\ansicpg1251 Before &\'4eAME& after\par})"},
      {"unicode character",
       R"({\rtf1\ansi\ansicpg1251 Before &\u78 NAME& after\par})"},  // N, then its fallback
      {"hidden group", R"({\rtf1\ansi\ansicpg1251 Before &NA{\*\bkmkstart m}ME& after\par})"},
      {"font table before", R"({\rtf1\ansi{\fonttbl{\f0 &NAME&;}}\f0 Before &NAME& after\par})"},
  };
  const QString value = QStringLiteral("Иванов {И.} \\ 5");
  for (const Split& s : splits) {
    SCOPED_TRACE(s.how);
    RichText doc;
    QString error;
    ASSERT_TRUE(doc.loadRtf(QByteArray(s.rtf), &error)) << error.toStdString();
    const QString marker = QStringLiteral("&NAME&");
    EXPECT_EQ(doc.text(), QStringLiteral("Before ") + marker + QStringLiteral(" after\r"));
    EXPECT_EQ(replaceAll(doc, marker, value), 1);
    EXPECT_EQ(doc.text(), QStringLiteral("Before ") + value + QStringLiteral(" after\r"));

    // What we wrote reads back to the same text, and only the marker's characters changed.
    RichText again;
    ASSERT_TRUE(again.loadRtf(doc.rtf(), &error)) << doc.rtf().toStdString();
    EXPECT_EQ(again.text(), doc.text());
    const QByteArray out = doc.rtf();
    EXPECT_TRUE(out.startsWith(QByteArray(s.rtf).left(QByteArray(s.rtf).indexOf("Before"))));
    EXPECT_TRUE(out.endsWith(" after\\par}")) << out.toStdString();
    EXPECT_TRUE(out.contains("\\{") && out.contains("\\}") && out.contains("\\\\"));
    EXPECT_TRUE(out.contains("\\u1048\\'c8")) << out.toStdString();  // И with its 1251 byte
  }
}

TEST(RichText, BytesReadInTheDocumentsCodePage) {
  const struct {
    const char* rtf;
    const char* text;
  } cases[] = {
      {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8)"
       "\xE2}",
       "Прив"},
      {R"({\rtf1\ansi \'cf\'f0})", "Пр"},
      {R"({\rtf1\ansi\ansicpg866 \'8f\'e0})", "Пр"},
      {R"({\rtf1\ansi\ansicpg1252 caf\'e9})", "café"},
  };
  for (const auto& c : cases) {
    RichText doc;
    ASSERT_TRUE(doc.loadRtf(QByteArray(c.rtf))) << c.rtf;
    EXPECT_EQ(doc.text(), QString::fromUtf8(c.text)) << c.rtf;
  }
}

TEST(RichText, EveryMarkerOfALargeTemplateIsFilled) {
  // Thousands of markers, in one literal run, in groups and split by hexadecimal characters:
  // each replacement moves the index of all that follows, so one wrong shift would make a later
  // find miss its marker or select the wrong characters.
  const int kEach = 1500;
  QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251 ";
  QString expected;
  const QString value = QStringLiteral("ж{}\r\n!");  // escaped, CR LF becoming one paragraph
  for (int i = 0; i < kEach; ++i) {
    rtf += "&M&-{\\b &M&}\\'4d&\\'4d&";
    expected += QStringLiteral("ж{}\r!-ж{}\r!Mж{}\r!");
  }
  rtf += "}";
  RichText doc;
  ASSERT_TRUE(doc.loadRtf(rtf));
  EXPECT_EQ(replaceAll(doc, QStringLiteral("&M&"), value), 3 * kEach);
  EXPECT_EQ(doc.text(), expected);
  EXPECT_EQ(doc.find(QStringLiteral("&"), 0), -1);
  RichText again;
  ASSERT_TRUE(again.loadRtf(doc.rtf()));
  EXPECT_EQ(again.text(), expected);
}

TEST(RichText, FindStaysInsideItsRange) {
  RichText doc;
  ASSERT_TRUE(doc.loadRtf(R"({\rtf1 AB xAB {\i AB}})"));
  ASSERT_EQ(doc.text(), QStringLiteral("AB xAB AB"));
  struct Case {
    int from, to, found;
  } cases[] = {{0, -1, 0}, {1, -1, 4}, {5, -1, 7}, {8, -1, -1},
               {1, 5, -1}, {1, 6, 4},  {0, 99, 0}, {-1, -1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(doc.find(QStringLiteral("AB"), c.from, c.to), c.found) << c.from << ".." << c.to;
  EXPECT_EQ(doc.find(QStringLiteral("ab"), 0), -1);  // case-sensitive
  EXPECT_EQ(doc.textLength(), 9);
}

TEST(RichText, UnicodeValuesRespectTheFallbackCountInEffect) {
  RichText doc;
  ASSERT_TRUE(doc.loadRtf(R"({\rtf1\uc0 X\par})"));
  doc.select(0, 1);
  doc.replaceSelection(QStringLiteral("Ж"));
  EXPECT_TRUE(doc.rtf().contains("{\\uc1\\u1046\\'c6}")) << doc.rtf().toStdString();
  RichText again;
  ASSERT_TRUE(again.loadRtf(doc.rtf()));
  EXPECT_EQ(again.text(), QStringLiteral("Ж\r"));
  // Inserting at the end and emptying a selection.
  doc.select(doc.textLength(), doc.textLength());
  doc.replaceSelection(QStringLiteral("!"));
  EXPECT_EQ(doc.text(), QStringLiteral("Ж\r!"));
  doc.select(0, 2);
  doc.replaceSelection(QString());
  EXPECT_EQ(doc.text(), QStringLiteral("!"));
}

TEST(RichText, AControlWordEndedByTheMarkerKeepsItsEnd) {
  // "\\b&" ends the word at "&"; with the marker gone the word must not run on into the value.
  for (const char* value : {"", "x", "7"}) {
    RichText doc;
    ASSERT_TRUE(doc.loadRtf(R"({\rtf1 \b&NAME&\b0&MORE&y\par})"));
    replaceAll(doc, QStringLiteral("&NAME&"), QString::fromLatin1(value));
    replaceAll(doc, QStringLiteral("&MORE&"), QString::fromLatin1(value));
    RichText again;
    ASSERT_TRUE(again.loadRtf(doc.rtf()));
    EXPECT_EQ(again.text(), QString::fromLatin1(value).repeated(2) + QStringLiteral("y\r"))
        << doc.rtf().toStdString();
  }
  // A "\\u" whose ten-digit number is followed by a digit as its fallback character is whole:
  // a space after it would be read as text.
  RichText doc;
  ASSERT_TRUE(doc.loadRtf("{\\rtf1 \\u00000010419&M&y}"));
  ASSERT_EQ(doc.text(), QStringLiteral("Б&M&y"));
  replaceAll(doc, QStringLiteral("&M&"), QStringLiteral("x"));
  RichText again;
  ASSERT_TRUE(again.loadRtf(doc.rtf()));
  EXPECT_EQ(again.text(), QStringLiteral("Бxy")) << doc.rtf().toStdString();
}

TEST(RichText, DeletingAGroupsFirstCharacterKeepsTheGroupVisible) {
  // The deleted character was all that kept \\* from opening a hidden destination.
  const struct {
    const char* rtf;
    const char* shown;
  } cases[] = {
      {R"({\rtf1 A&{ \*\x B}C\par})", "A& BC\r"},     // a space before the \\*
      {R"({\rtf1 A&{\*-\x B}C\par})", "A&-BC\r"},     // a character between \\* and the word
      {"{\\rtf1 A&{\n-\\*\\x B}C\\par}", "A&-BC\r"},  // a line end before that character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    RichText doc;
    ASSERT_TRUE(doc.loadRtf(c.rtf));
    ASSERT_EQ(doc.text(), QString::fromLatin1(c.shown));
    doc.select(1, 3);
    doc.replaceSelection(QString());
    RichText again;
    ASSERT_TRUE(again.loadRtf(doc.rtf()));
    EXPECT_EQ(again.text(), QStringLiteral("ABC\r")) << doc.rtf().toStdString();
  }
}

TEST(RichText, RefusesBrokenRichText) {
  const QByteArray broken[] = {
      "",
      "plain text",
      "{\\rtf1 unbalanced",
      "{\\rtf1 too many}}",
      "{\\rtf1 trailing \\",
      "{\\rtf1 bad \\'zz}",
      "{\\rtf1" + QByteArray(5000, '{') + QByteArray(5000, '}') + "}",
      "{\\rtf1 a\\bin99999 }",  // the binary data takes the rest, closing brace too
  };
  for (const QByteArray& b : broken) {
    RichText doc;
    QString error;
    EXPECT_FALSE(doc.loadRtf(b, &error)) << b.left(40).toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  RichText doc;  // binary data may hold braces and backslashes
  ASSERT_TRUE(doc.loadRtf("{\\rtf1 a{\\bin3 {\\}}b}"));
  EXPECT_EQ(doc.text(), QStringLiteral("ab"));
}

TEST(RichText, FillsADocumentLibreOfficeWrote) {
  RichText doc;
  QString error;
  ASSERT_TRUE(
      doc.load(QStringLiteral(STENDOR_OFFICE_FIXTURES) + QStringLiteral("/report.rtf"), &error))
      << error.toStdString();
  EXPECT_TRUE(doc.text().contains(QStringLiteral("Отчёт по &NAME& за смену")));
  const struct {
    const char* marker;
    const char* value;
  } values[] = {
      {"&NAME&", "Линия №2"}, {"&VALUE&", "12.5"}, {"&CELL&", "в ячейке"}, {"&PLANT&", "Завод"}};
  for (const auto& v : values)
    EXPECT_EQ(replaceAll(doc, QString::fromUtf8(v.marker), QString::fromUtf8(v.value)), 1)
        << v.marker;
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out.rtf"));
  ASSERT_TRUE(doc.save(out, &error)) << error.toStdString();
  RichText saved;
  ASSERT_TRUE(saved.load(out, &error));
  const QString text = saved.text();
  for (const auto& v : values) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(v.value))) << v.value;
    EXPECT_FALSE(text.contains(QString::fromUtf8(v.marker))) << v.marker;
  }
  EXPECT_TRUE(text.contains(QStringLiteral("&& stays")));
  EXPECT_TRUE(text.contains(QStringLiteral("&BUFFER/&")));
}

}  // namespace
}  // namespace office
