/*
 * Builds JSON text by appending to one byte buffer, without checking that calls nest or pair
 * properly. One flag places the commas: a finished value or closed container sets it, and the next
 * key, value or opening bracket writes the comma and clears it.
 */
#include "app/jsonwriter.h"

#include <cmath>

namespace app {

void JsonWriter::separate() {
  if (m_needComma) m_bytes += ',';
  m_needComma = false;
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  m_bytes += '{';
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  m_bytes += '}';
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  m_bytes += '[';
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  m_bytes += ']';
  m_needComma = true;
  return *this;
}

// The flag stays clear after the colon, so the value that follows gets no comma. The name is
// written unescaped.
JsonWriter& JsonWriter::key(const char* name) {
  separate();
  m_bytes += '"';
  m_bytes += name;
  m_bytes += "\":";
  return *this;
}

JsonWriter& JsonWriter::value(const QString& s) {
  separate();
  m_bytes += '"';
  // Every character that needs escaping is ASCII, and UTF-8 never uses ASCII bytes inside a
  // longer sequence, so the bytes can be escaped one by one.
  const QByteArray text = s.toUtf8();
  for (char c : text) {
    switch (c) {
      case '"':
        m_bytes += "\\\"";
        break;
      case '\\':
        m_bytes += "\\\\";
        break;
      case '\n':
        m_bytes += "\\n";
        break;
      case '\r':
        m_bytes += "\\r";
        break;
      case '\t':
        m_bytes += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          m_bytes += "\\u00";
          m_bytes += "0123456789abcdef"[(c >> 4) & 0xF];
          m_bytes += "0123456789abcdef"[c & 0xF];
        } else {
          m_bytes += c;
        }
    }
  }
  m_bytes += '"';
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::value(bool b) {
  separate();
  m_bytes += b ? "true" : "false";
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::value(long long n) {
  separate();
  m_bytes += QByteArray::number(n);
  m_needComma = true;
  return *this;
}

JsonWriter& JsonWriter::value(double d) {
  separate();
  // JSON has no NaN or infinity, hence null. Nine significant digits turn 1234567.891234 into
  // 1234567.89.
  m_bytes += std::isfinite(d) ? QByteArray::number(d, 'g', 9) : QByteArray("null");
  m_needComma = true;
  return *this;
}

}  // namespace app
