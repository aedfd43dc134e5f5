/*
 * Turns a received payload into a number or a text in the form asked for. parsePayload checks the
 * size first, then reads the bytes as a number, as UTF-8 text or as JSON, where a field path is
 * split into steps that are walked down from the root. The result is written only once everything
 * has succeeded, so a refusal leaves the caller's value untouched.
 */
#include "mqtt/payload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace mqtt {

namespace {

bool decodeUtf8(QByteArrayView bytes, QString& text) {
  // Stateless makes a sequence cut off at the end an error instead of a remainder kept for a next
  // call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The conversion itself runs in this assignment, so hasError() has nothing to tell before it.
  text = decoder.decode(bytes);
  return !decoder.hasError();
}

// A decimal number in the C locale, with surrounding blanks; "nan" and "inf" are no values.
bool readNumber(QByteArrayView bytes, double& number) {
  const char* begin = bytes.data();
  const char* end = begin + bytes.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  // from_chars accepts a minus but no plus, so the plus is stepped over here.
  if (begin < end && *begin == '+') ++begin;
  if (begin == end) return false;
  const auto [last, ec] = std::from_chars(begin, end, number);
  // The whole text must be used up: "1,5" stops at the comma and is refused, not read as 1.
  return ec == std::errc() && last == end && std::isfinite(number);
}

// One step of a field path: a member name or an array index.
struct Step {
  QString name;
  // -1 marks a step by name; 0 or more is an index, and the name is then empty.
  qsizetype index = -1;
};

// "a.b[2].c" or "a.b.2.c"; a name may not be empty.
bool splitPath(const QString& path, std::vector<Step>& steps) {
  // "a[2].c" gives the name "a", the index 2 and the name "c". An empty path gives no steps and so
  // means the document itself.
  qsizetype i = 0;
  const qsizetype n = path.size();
  while (i < n) {
    if (path[i] == u'[') {
      const qsizetype close = path.indexOf(u']', i);
      if (close < 0) return false;
      bool ok = false;
      const qsizetype index = path.mid(i + 1, close - i - 1).toLongLong(&ok);
      if (!ok || index < 0) return false;
      steps.push_back({{}, index});
      i = close + 1;
      if (i < n && path[i] == u'.') ++i;
      continue;
    }
    qsizetype end = i;
    while (end < n && path[end] != u'.' && path[end] != u'[') ++end;
    if (end == i) return false;
    steps.push_back({path.mid(i, end - i), -1});
    i = end;
    if (i < n && path[i] == u'.') {
      ++i;
      if (i == n) return false;
    }
  }
  return true;
}

PayloadError readJson(QByteArrayView payload, const QString& fieldPath, PayloadValue& out) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(payload.toByteArray(), &error);
  if (error.error != QJsonParseError::NoError) return PayloadError::NotJson;
  std::vector<Step> steps;
  if (!splitPath(fieldPath.trimmed(), steps)) return PayloadError::BadFieldPath;
  QJsonValue v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
  for (const Step& s : steps) {
    // A name such as "2" in "a.2" counts as an index only when the value reached is an array; in
    // an object it stays a member name.
    if (s.index >= 0 || (v.isArray() && !s.name.isEmpty())) {
      bool ok = s.index >= 0;
      const qsizetype index = ok ? s.index : s.name.toLongLong(&ok);
      if (!ok || !v.isArray() || index >= v.toArray().size()) return PayloadError::FieldMissing;
      v = v.toArray().at(index);
    } else {
      // contains() tells an absent member from one that is null: the null one is found and ends as
      // FieldNotScalar below.
      if (!v.isObject() || !v.toObject().contains(s.name)) return PayloadError::FieldMissing;
      v = v.toObject().value(s.name);
    }
  }
  switch (v.type()) {
    case QJsonValue::Double:
      out.isNumber = true;
      out.number = v.toDouble();
      return PayloadError::None;
    case QJsonValue::Bool:
      out.isNumber = true;
      out.number = v.toBool() ? 1 : 0;
      return PayloadError::None;
    // A quoted number stays text: "5" in quotes is not converted.
    case QJsonValue::String:
      out.isNumber = false;
      out.text = v.toString();
      return PayloadError::None;
    default:
      return PayloadError::FieldNotScalar;
  }
}

}  // namespace

PayloadError parsePayload(QByteArrayView payload, PayloadForm form, const QString& fieldPath,
                          PayloadValue& out) {
  if (payload.size() > kMaxPayloadBytes) return PayloadError::TooLarge;
  switch (form) {
    case PayloadForm::Number: {
      double number = 0;
      if (!readNumber(payload, number)) return PayloadError::NotANumber;
      out.isNumber = true;
      out.number = number;
      return PayloadError::None;
    }
    case PayloadForm::Text: {
      QString text;
      if (!decodeUtf8(payload, text)) return PayloadError::NotUtf8;
      out.isNumber = false;
      out.text = std::move(text);
      return PayloadError::None;
    }
    case PayloadForm::Json:
      return readJson(payload, fieldPath, out);
  }
  // Reached only when `form` holds a value outside the enum.
  return PayloadError::NotJson;
}

QString payloadErrorText(PayloadError error) {
  switch (error) {
    case PayloadError::None:
      return {};
    case PayloadError::TooLarge:
      return QStringLiteral("сообщение длиннее %1 байт").arg(kMaxPayloadBytes);
    case PayloadError::NotUtf8:
      return QStringLiteral("текст не в UTF-8");
    case PayloadError::NotANumber:
      return QStringLiteral("не число");
    case PayloadError::NotJson:
      return QStringLiteral("не JSON");
    case PayloadError::BadFieldPath:
      return QStringLiteral("неверный путь к полю");
    case PayloadError::FieldMissing:
      return QStringLiteral("нет поля");
    case PayloadError::FieldNotScalar:
      return QStringLiteral("поле не число и не текст");
  }
  return {};
}

}  // namespace mqtt
