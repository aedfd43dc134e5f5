// Whether a computer's OPC UA discovery endpoint answers: the check the connect dialog runs
// before connecting and the user runs by hand. The result is a 32-bit code, 0 or negative, with
// a text for the user.
#pragma once

#include <QString>
#include <cstdint>

namespace opc::ua {

struct PingResult {
  std::int32_t code = 0;  // 0 answered; negative: the status code or the socket error
  QString text;
  bool available() const { return code >= 0; }
};

// GetEndpoints of the host ("name", "name:port" or an opc.tcp:// URL) on a channel of its own,
// the whole exchange bounded by `timeoutMs`. Blocks the calling thread.
PingResult discoveryPing(const QString& host, int timeoutMs);

// "0x%08X: %s" of the result, as the dialog shows it.
QString pingDetails(const PingResult& result);

}  // namespace opc::ua
