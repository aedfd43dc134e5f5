#include "component_base/scriptidentifier.h"

#include "platform/codepages.h"

namespace component_base {

namespace {

// The spelling of а … я (U+0430 … U+044F); й, ъ, ы and ь have rules of their own.
constexpr const char* kSmallLetters[32] = {
    "a",  "b",  "v",  "g",  "d",     "e",     "zh",    "z", "i",  nullptr, "k",
    "l",  "m",  "n",  "o",  "p",     "r",     "s",     "t", "u",  "f",     "h",
    "ts", "ch", "sh", "sh", nullptr, nullptr, nullptr, "e", "yu", "ya"};

// Through the code page and back, lowered where the code page has the small letter.
QString loweredInCodePage(const QString& caption) {
  QString text = platform::decode(platform::CodePage::Cp1251,
                                  platform::encode(platform::CodePage::Cp1251, caption));
  char byte = 0;
  for (QChar& c : text) {
    const QChar lower = c.toLower();
    if (lower != c && platform::encodeChar(platform::CodePage::Cp1251, lower, &byte)) c = lower;
  }
  return text;
}

}  // namespace

QString scriptIdentifierOf(const QString& caption) {
  const QString text = loweredInCodePage(caption);
  QString id;
  id.reserve(text.size() * 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    if (c == u' ') {
      if (i > 0) id += u'_';
    } else if (c.isDigit() && u < 0x80) {
      if (i == 0) id += u'm';
      id += c;
    } else if (u == u'й' || u == u'ы') {
      if (!id.isEmpty() && !id.endsWith(u'i')) id += u'i';
    } else if (u == u'ъ' || u == u'ь') {
      // dropped
    } else if (u == u'ё') {
      id += u'e';
    } else if (u >= u'а' && u <= u'я') {
      id += QLatin1String(kSmallLetters[u - u'а']);
    } else {
      id += c;
    }
  }
  return id;
}

}  // namespace component_base
