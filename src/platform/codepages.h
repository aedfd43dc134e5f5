#pragma once
// The Cyrillic code pages of the system's 8-bit texts: Windows-1251 (ANSI) and 866 (OEM).
// Qt converts both through ICU (Debian's Qt links it).

#include <QByteArray>
#include <QString>

namespace platform {

enum class CodePage { Cp1251, Cp866 };

QString decode(CodePage page, const QByteArray& bytes);
// Characters the code page lacks become '?'.
QByteArray encode(CodePage page, const QString& text);
// False when the code page lacks the character.
bool encodeChar(CodePage page, QChar c, char* byte);

}  // namespace platform
