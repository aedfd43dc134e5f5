#pragma once
// A JSON writer that keeps keys in the order they are written. It writes UTF-8 as it goes: a
// large project's dump is then held once, at half the size of a QString, and printed as it is.

#include <QByteArray>
#include <QString>

namespace app {

class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(const char* name);
  JsonWriter& value(const QString& text);
  JsonWriter& value(bool b);
  JsonWriter& value(long long n);
  JsonWriter& value(double d);
  JsonWriter& value(int n) { return value(static_cast<long long>(n)); }
  JsonWriter& value(unsigned n) { return value(static_cast<long long>(n)); }

  const QByteArray& utf8() const { return m_bytes; }
  QByteArray takeUtf8() { return std::move(m_bytes); }

 private:
  void separate();
  QByteArray m_bytes;
  bool m_needComma = false;
};

}  // namespace app
