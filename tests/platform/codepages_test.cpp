// The Cyrillic code pages: known letters both ways, and every defined byte back to itself.

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/codepages.h"

namespace platform {
namespace {

TEST(CodePages, CyrillicLettersBothWays) {
  const QString word = QStringLiteral("Привет, Ёж №1");
  const QByteArray ansi(
      "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9"
      "1");
  const QByteArray oem(
      "\x8F\xE0\xA8\xA2\xA5\xE2, \xF0\xA6 \xFC"
      "1");
  EXPECT_EQ(encode(CodePage::Cp1251, word), ansi);
  EXPECT_EQ(encode(CodePage::Cp866, word), oem);
  EXPECT_EQ(decode(CodePage::Cp1251, ansi), word);
  EXPECT_EQ(decode(CodePage::Cp866, oem), word);
  // The ANSI → OEM round trip of 8-bit texts.
  EXPECT_EQ(encode(CodePage::Cp866, decode(CodePage::Cp1251, ansi)), oem);
  EXPECT_EQ(encode(CodePage::Cp1251, QStringLiteral("日本")), QByteArray("??"));
}

TEST(CodePages, EveryDefinedByteComesBack) {
  for (CodePage page : {CodePage::Cp1251, CodePage::Cp866}) {
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
      const QByteArray byte(1, static_cast<char>(b));
      const QString text = decode(page, byte);
      ASSERT_EQ(text.size(), 1);
      if (text[0] == QChar(0xFFFD)) continue;
      ++defined;
      EXPECT_EQ(encode(page, text), byte) << b;
    }
    EXPECT_GE(defined, 255);  // 1251 leaves one byte undefined
  }
}

// The conversions come from Qt's ICU: both pages must be there at run time, with the system's
// ASCII lower half (ICU's IBM866 alone would swap 0x1A, 0x1C and 0x7F) and 1251's one gap.
TEST(CodePages, TheSystemHasBothAndTheirLowerHalfIsAscii) {
  for (const char* name : {"windows-1251", "IBM866"}) {
    EXPECT_TRUE(QStringDecoder(name).isValid()) << name;
    EXPECT_TRUE(QStringEncoder(name).isValid()) << name;
  }
  for (CodePage page : {CodePage::Cp1251, CodePage::Cp866})
    for (int b = 0; b < 0x80; ++b) {
      EXPECT_EQ(decode(page, QByteArray(1, static_cast<char>(b))), QString(QChar(char16_t(b))))
          << b;
      EXPECT_EQ(encode(page, QString(QChar(char16_t(b)))), QByteArray(1, static_cast<char>(b)))
          << b;
    }
  EXPECT_EQ(decode(CodePage::Cp1251, "\x98"), QString(QChar(QChar::ReplacementCharacter)));
  EXPECT_EQ(encode(CodePage::Cp1251, QString(QChar(0x98))), "?");
  EXPECT_EQ(decode(CodePage::Cp866, "\xFF\xF8\xB0"), QStringLiteral("\u00A0\u00B0\u2591"));
}

}  // namespace
}  // namespace platform
