/*
 * Builds the literal in one pass, replacing special characters as they come: a, line feed, b
 * becomes "a" & vbLf & "b", an expression of joined literals.
 */
#include "automation/scriptliteral.h"

namespace automation {

QString scriptStringLiteral(const QString& text) {
  QString literal;
  literal.reserve(text.size() + 2);
  literal += u'"';
  for (const QChar c : text) {
    if (c == u'"')
      literal += QStringLiteral("\"\"");
    else if (c == u'\r')
      literal += QStringLiteral("\" & vbCr & \"");
    else if (c == u'\n')
      literal += QStringLiteral("\" & vbLf & \"");
    else
      literal += c;
  }
  literal += u'"';
  return literal;
}

}  // namespace automation
