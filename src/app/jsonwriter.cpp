/*
 * Appends JSON to one string from left to right. A single flag places the commas: a finished
 * value, object or array sets it, and the next item consumes it through separate(). The caller
 * pairs each begin with its end and writes a key before each object member.
 */
#include "app/jsonwriter.h"

#include <cmath>

namespace app {

void JsonWriter::separate() {
  if (m_needComma) m_text += u',';
  m_needComma = false;
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  m_text += u'{';
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  m_text += u'}';
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  m_text += u'[';
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  m_text += u']';
  m_needComma = true;
  return *this;
}

// Leaves the flag clear, so the value follows the colon without a comma. The name is written
// unescaped and must contain no quotes, backslashes or control characters.
JsonWriter& JsonWriter::key(const char* name) {
  separate();
  m_text += u'"' + QString::fromUtf8(name) + QStringLiteral("\":");
  return *this;
}

JsonWriter& JsonWriter::value(const QString& s) {
  separate();
  m_text += u'"';
  for (QChar c : s) {
    switch (c.unicode()) {
      case '"':
        m_text += QStringLiteral("\\\"");
        break;
      case '\\':
        m_text += QStringLiteral("\\\\");
        break;
      case '\n':
        m_text += QStringLiteral("\\n");
        break;
      case '\r':
        m_text += QStringLiteral("\\r");
        break;
      case '\t':
        m_text += QStringLiteral("\\t");
        break;
      default:
        if (c.unicode() < 0x20)
          m_text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
          m_text += c;
    }
  }
  m_text += u'"';
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::value(bool b) {
  separate();
  m_text += b ? QStringLiteral("true") : QStringLiteral("false");
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::value(long long n) {
  separate();
  m_text += QString::number(n);
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::value(double d) {
  separate();
  // JSON has no infinity or NaN, hence null. Finite numbers keep nine significant digits:
  // 0.1234567891 becomes 0.123456789.
  m_text += std::isfinite(d) ? QString::number(d, 'g', 9) : QStringLiteral("null");
  m_needComma = true;
  return *this;
}

}  // namespace app
