// "opc.tcp://host[:port][/path]": the host and port to connect to. A bare host (with or
// without ":port") is taken as opc.tcp on the default port 4840.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace opc::ua {

inline constexpr std::uint16_t kDefaultPort = 4840;

struct EndpointUrl {
  QByteArray url;  // as sent in HEL and CreateSession
  QByteArray host;
  std::uint16_t port = kDefaultPort;
};

bool parseEndpointUrl(const QString& text, EndpointUrl& out);

}  // namespace opc::ua
