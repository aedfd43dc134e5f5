/*
 * Splits the text by hand into scheme, authority and path, takes host and port from the authority,
 * and fills the caller's struct once the checks have passed, so a false return leaves it
 * untouched.
 */
#include "opc/ua/endpointurl.h"

namespace opc::ua {

bool parseEndpointUrl(const QString& text, EndpointUrl& out) {
  static const QString kScheme = QStringLiteral("opc.tcp://");
  const QString trimmed = text.trimmed();
  const bool hasScheme = trimmed.startsWith(kScheme, Qt::CaseInsensitive);
  QString rest = hasScheme ? trimmed.mid(kScheme.size()) : trimmed;
  const qsizetype slash = rest.indexOf(u'/');
  QString authority = slash < 0 ? rest : rest.left(slash);
  EndpointUrl e;
  QString portText;
  if (authority.startsWith(u'[')) {  // an IPv6 address
    const qsizetype close = authority.indexOf(u']');
    if (close < 0) return false;
    e.host = authority.mid(1, close - 1).toUtf8();
    const QString after = authority.mid(close + 1);
    if (!after.isEmpty()) {
      if (!after.startsWith(u':')) return false;
      portText = after.mid(1);
    }
  } else {
    const qsizetype colon = authority.lastIndexOf(u':');
    e.host = (colon < 0 ? authority : authority.left(colon)).toUtf8();
    if (colon >= 0) portText = authority.mid(colon + 1);
  }
  if (e.host.isEmpty()) return false;
  // Null means no port was given and the default stays; "plc1:" gives an empty but non-null text,
  // which fails to convert.
  if (!portText.isNull()) {
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!ok || port == 0 || port > 0xFFFF) return false;
    e.port = static_cast<std::uint16_t>(port);
  }
  e.url = hasScheme ? trimmed.toUtf8()
                    : (kScheme + authority + (portText.isNull() ? ":4840" : "")).toUtf8();
  out = e;
  return true;
}

}  // namespace opc::ua
