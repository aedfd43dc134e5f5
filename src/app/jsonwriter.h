#pragma once
// A JSON writer that keeps keys in the order they are written.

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

  const QString& text() const { return m_text; }

 private:
  void separate();
  QString m_text;
  bool m_needComma = false;
};

}  // namespace app
