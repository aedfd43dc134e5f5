#include "platform/codepages.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

// Qt converts these through ICU. Stateless: a call never carries bytes over to the next.
const char* nameOf(CodePage page) {
  return page == CodePage::Cp1251 ? "windows-1251" : "IBM866";
}

QStringDecoder& decoder(CodePage page) {
  thread_local QStringDecoder cp1251(nameOf(CodePage::Cp1251), QStringConverter::Flag::Stateless);
  thread_local QStringDecoder cp866(nameOf(CodePage::Cp866), QStringConverter::Flag::Stateless);
  return page == CodePage::Cp1251 ? cp1251 : cp866;
}

QStringEncoder& encoder(CodePage page) {
  thread_local QStringEncoder cp1251(nameOf(CodePage::Cp1251), QStringConverter::Flag::Stateless);
  thread_local QStringEncoder cp866(nameOf(CodePage::Cp866), QStringConverter::Flag::Stateless);
  return page == CodePage::Cp1251 ? cp1251 : cp866;
}

// Windows leaves byte 0x98 of 1251 undefined; ICU gives it the C1 control U+0098. The C1
// controls are no text of ours: they read as U+FFFD and do not encode.
bool isC1(char16_t c) {
  return c >= 0x80 && c <= 0x9F;
}

}  // namespace

QString decode(CodePage page, const QByteArray& bytes) {
  QString out = decoder(page).decode(bytes);
  if (out.size() != bytes.size()) return out;  // one character per byte in both pages
  for (qsizetype i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // ICU's IBM866 swaps the controls 0x1A, 0x1C and 0x7F; the system's OEM page is ASCII there.
    if (b < 0x80)
      out[i] = QChar(char16_t(b));
    else if (isC1(out[i].unicode()))
      out[i] = QChar(QChar::ReplacementCharacter);
  }
  return out;
}

bool encodeChar(CodePage page, QChar c, char* byte) {
  if (c.unicode() < 0x80) {
    *byte = static_cast<char>(c.unicode());
    return true;
  }
  if (isC1(c.unicode()) || c.isSurrogate()) return false;
  // A character the page lacks comes out as ICU's substitute, which reads back as another.
  const QByteArray out = encoder(page).encode(QStringView(&c, 1));
  if (out.size() != 1 || static_cast<unsigned char>(out[0]) < 0x80 ||
      decoder(page).decode(out) != QString(c))
    return false;
  *byte = out[0];
  return true;
}

QByteArray encode(CodePage page, const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    char b = '?';
    encodeChar(page, c, &b);
    out.append(b);
  }
  return out;
}

}  // namespace platform
