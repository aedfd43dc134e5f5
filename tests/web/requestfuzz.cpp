// The request bounds and the JSON written for browsers under fuzzing. The first byte cuts the
// rest into pieces of 1 … 32 bytes: the guard must come to the same verdict, over the same number
// of requests, whether the bytes arrive so or at once, and once refused it stays refused. The
// same bytes as a Cookie header and as a text value: a cookie's value is a part of the header, and
// a text written as JSON reads back as itself.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "automation/variant.h"
#include "web/pagesjson.h"
#include "web/requestguard.h"
#include "web/webaccess.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const qsizetype piece = 1 + data[0] % 32;
  const QByteArrayView rest(reinterpret_cast<const char*>(data + 1),
                            static_cast<qsizetype>(size - 1));
  const web::RequestLimits limits{256, 128};

  web::RequestGuard whole(limits), pieces(limits);
  whole.feed(rest);
  for (qsizetype at = 0; at < rest.size(); at += piece) {
    const web::RequestGuard::Verdict before = pieces.verdict();
    pieces.feed(rest.sliced(at, std::min(piece, rest.size() - at)));
    if (before != web::RequestGuard::Verdict::Continue && pieces.verdict() != before) std::abort();
  }
  if (whole.verdict() != pieces.verdict() || whole.requestsSeen() != pieces.requestsSeen())
    std::abort();

  const QByteArray cookie = web::cookieValue(rest, "stendor_session");
  if (!cookie.isEmpty() && !rest.toByteArray().contains(cookie)) std::abort();

  const QString text = QString::fromUtf8(rest);
  const QJsonObject message{
      {QStringLiteral("values"),
       QJsonArray{
           QJsonObject{{QStringLiteral("v"), web::valueJson(automation::Variant::text(text))}}}}};
  const QJsonObject back =
      QJsonDocument::fromJson(QJsonDocument(message).toJson(QJsonDocument::Compact)).object();
  if (back[u"values"][0][u"v"].toString() != text) std::abort();
  return 0;
}
