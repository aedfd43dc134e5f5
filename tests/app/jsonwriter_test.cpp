#include "app/jsonwriter.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The writer escapes UTF-8 byte by byte: every text must come back whole through a JSON reader,
// and the bytes must be exactly what a reader of the dump expects.
TEST(JsonWriterTest, TextsComeBackWholeAndEscapedAsJsonWants) {
  struct Case {
    QString text;
    QByteArray written;
  } cases[] = {
      {QStringLiteral("Задатчик_1"), QByteArray("\"Задатчик_1\"")},
      {QStringLiteral("a\"b\\c"), QByteArray(R"("a\"b\\c")")},
      {QStringLiteral("1\n2\r3\t4"), QByteArray(R"("1\n2\r3\t4")")},
      {QString(QChar(0x01)) + QChar(0x1F) + u'x', QByteArray(R"("\u0001\u001fx")")},
      {QStringLiteral("€𝄞"), QByteArray("\"€𝄞\"")},
      {QString(), QByteArray("\"\"")},
  };
  for (const Case& c : cases) {
    app::JsonWriter w;
    w.beginObject().key("t").value(c.text).key("n").value(-3).key("d").value(0.5).endObject();
    const QByteArray bytes = w.utf8();
    EXPECT_EQ(bytes, "{\"t\":" + c.written + ",\"n\":-3,\"d\":0.5}") << bytes.toStdString();
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(bytes, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    EXPECT_EQ(o.value(QStringLiteral("t")).toString(), c.text);
  }
}

}  // namespace
