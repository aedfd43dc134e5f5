#pragma once
// What a received message carries, read in the form its subscriber chose: a plain number, plain
// text, or one field of a JSON document ("data.values[2].v"). A payload that does not fit its
// form is refused with the reason, so the subscriber keeps the value it had.

#include <QByteArrayView>
#include <QString>

namespace mqtt {

enum class PayloadForm { Number = 0, Text = 1, Json = 2 };

enum class PayloadError {
  None,
  TooLarge,
  NotUtf8,
  NotANumber,
  NotJson,
  BadFieldPath,
  FieldMissing,
  FieldNotScalar,
};

struct PayloadValue {
  bool isNumber = false;
  double number = 0;
  QString text;
};

// Larger payloads are refused before any parsing: a field value never needs more.
inline constexpr qsizetype kMaxPayloadBytes = 256 * 1024;

PayloadError parsePayload(QByteArrayView payload, PayloadForm form, const QString& fieldPath,
                          PayloadValue& out);

// The journal's words for a refusal.
QString payloadErrorText(PayloadError error);

}  // namespace mqtt
