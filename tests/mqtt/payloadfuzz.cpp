// The payload forms under fuzzing: the first byte picks the form, a field path up to the first
// newline follows (for JSON), the rest is the payload.

#include <cstddef>
#include <cstdint>

#include "mqtt/payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto form = static_cast<mqtt::PayloadForm>(data[0] % 3);
  const QByteArrayView rest(reinterpret_cast<const char*>(data + 1),
                            static_cast<qsizetype>(size - 1));
  qsizetype newline = rest.indexOf('\n');
  if (newline < 0) newline = 0;
  const QString path = QString::fromUtf8(rest.first(newline));
  mqtt::PayloadValue value;
  (void)mqtt::parsePayload(rest.sliced(newline), form, path, value);
  return 0;
}
