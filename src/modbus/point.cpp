/*
 * Parses and formats device addresses, and fills in an empty host from the environment.
 */
#include "point.h"

#include <QUrl>

namespace modbus {

QString Endpoint::text() const {
  return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(unit);
}

std::optional<Endpoint> parseUrl(const QString& url) {
  const QUrl u(url.trimmed(), QUrl::StrictMode);
  // Whatever a device address has no use for, such as credentials, a query or a longer path, makes
  // the whole text invalid.
  if (!u.isValid() || u.scheme() != QLatin1String("tcp") || u.host().isEmpty() ||
      !u.userInfo().isEmpty() || !(u.path().isEmpty() || u.path() == QLatin1String("/")) ||
      u.hasQuery() || u.hasFragment())
    return std::nullopt;
  Endpoint e;
  e.host = u.host();
  e.port = u.port(502);
  if (e.port < 1 || e.port > 65535) return std::nullopt;
  return e;
}

Endpoint resolveEndpoint(const QString& host, int port, int unit) {
  Endpoint e;
  e.unit = unit;
  e.host = host.trimmed();
  e.port = port;
  if (e.host.isEmpty()) {
    // The environment replaces host and port together, while the unit stays the caller's. An
    // address that does not parse leaves the host empty.
    if (const auto fromEnv = parseUrl(qEnvironmentVariable("STENDOR_MODBUS_URL"))) {
      e.host = fromEnv->host;
      e.port = fromEnv->port;
    }
  }
  return e;
}

}  // namespace modbus
