#include "opc/ua/discoveryping.h"

#include <netdb.h>

#include <cstring>

#include "opc/ua/client.h"
#include "opc/ua/socket.h"

namespace opc::ua {

namespace {

// Socket errors become codes of the "system error" facility (0x8007xxxx), as a failed remote
// activation would report them; a name that does not resolve is its "host not found" (11001).
constexpr std::uint32_t kSystemErrorFacility = 0x80070000u;
constexpr std::uint32_t kHostNotFound = 11001;

PingResult fromSocketError(int error) {
  PingResult r;
  if (error < 0) {
    r.code = static_cast<std::int32_t>(kSystemErrorFacility | kHostNotFound);
    r.text = QString::fromLocal8Bit(::gai_strerror(error));
  } else {
    r.code = static_cast<std::int32_t>(kSystemErrorFacility |
                                       (static_cast<std::uint32_t>(error) & 0xFFFF));
    r.text = QString::fromLocal8Bit(std::strerror(error));
  }
  return r;
}

}  // namespace

PingResult discoveryPing(const QString& host, int timeoutMs) {
  ClientOptions options;
  options.connectTimeoutMs = timeoutMs;
  options.requestTimeoutMs = timeoutMs;
  Client client(options);
  std::vector<EndpointDescription> endpoints;
  const StatusCode s = client.getEndpoints(host, endpoints, timeoutMs);
  if (s == status::Good) return {0, QString::fromLatin1(statusName(s))};
  if (const int error = lastConnectError(); error != 0) return fromSocketError(error);
  // Every failure is negative, whatever severity the server gave it.
  return {static_cast<std::int32_t>(s | 0x80000000u), QString::fromLatin1(statusName(s))};
}

QString pingDetails(const PingResult& result) {
  return QString::asprintf("0x%08X: ", static_cast<std::uint32_t>(result.code)) + result.text;
}

}  // namespace opc::ua
