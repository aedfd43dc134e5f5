/*
 * Parses broker addresses and picks the one in force. The choice is made on text alone:
 * effectiveBrokerUrl returns the first address that is not blank without parsing it, so a
 * malformed one is not passed over for the next source and shows up only in parseBrokerUrl.
 */
#include "mqtt/brokeraddress.h"

#include <QUrl>

namespace mqtt {

std::optional<BrokerAddress> parseBrokerUrl(const QString& url) {
  const QUrl u(url.trimmed(), QUrl::StrictMode);
  if (!u.isValid()) return std::nullopt;
  BrokerAddress a;
  const QString scheme = u.scheme().toLower();
  if (scheme == u"mqtts")
    a.tls = true;
  else if (scheme != u"mqtt")
    return std::nullopt;
  // Credentials belong in the properties (the password never in the address a project stores).
  if (!u.userInfo().isEmpty() || (!u.path().isEmpty() && u.path() != u"/") || u.hasQuery() ||
      u.hasFragment())
    return std::nullopt;
  a.host = u.host();
  if (a.host.isEmpty()) return std::nullopt;
  // The default port follows the scheme, 8883 with TLS and 1883 without; a port in the address
  // overrides it.
  a.port = u.port(a.tls ? 8883 : 1883);
  if (a.port <= 0 || a.port > 65535) return std::nullopt;
  return a;
}

namespace {
QString& projectBrokerUrl() {
  // A local static is built on first use, so it is ready even for a call made during static
  // initialisation.
  static QString url;
  return url;
}
}  // namespace

void setProjectBrokerUrl(const QString& url) {
  projectBrokerUrl() = url.trimmed();
}

QString effectiveBrokerUrl(const QString& configured) {
  const QString fromEnvironment = qEnvironmentVariable(kBrokerUrlVariable).trimmed();
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  if (!configured.trimmed().isEmpty()) return configured.trimmed();
  if (!projectBrokerUrl().isEmpty()) return projectBrokerUrl();
  return QString::fromLatin1(kDefaultBrokerUrl);
}

}  // namespace mqtt
