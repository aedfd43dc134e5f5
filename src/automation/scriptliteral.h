#pragma once
// Text put into a script's code as data, for whoever writes code for the script control.

#include <QString>

namespace automation {

// The text as a VBScript string literal: quotes doubled, line breaks joined in as vbCr and vbLf,
// so a text from a file can neither end the literal early nor break the script's lines.
QString scriptStringLiteral(const QString& text);

}  // namespace automation
