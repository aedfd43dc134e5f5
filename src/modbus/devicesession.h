#pragma once
// One TCP connection to one device (host, port, unit) through libmodbus, with bounded waits.
// Blocking; used by one thread at a time.

#include <cstdint>
#include <span>
#include <vector>

#include "point.h"

// libmodbus's own name for its context, declared here so this header needs not its header.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
typedef struct _modbus modbus_t;

namespace modbus {

struct Timeouts {
  int connectMs = 1000;   // libmodbus bounds the TCP connect by the response timeout
  int responseMs = 1000;  // from the request to the first byte of its answer
  int byteMs = 500;       // between the bytes of one answer
};

class DeviceSession {
 public:
  DeviceSession(Endpoint endpoint, Timeouts timeouts);
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // A quality (quality.h): kGood once connected.
  int connect();
  void close();
  bool connected() const { return m_connected; }

  // Reads `count` registers (or bits, one per word) of `table` from `start` into `out`.
  // On a timeout or a broken connection the session closes itself.
  int read(Table table, int start, int count, std::vector<std::uint16_t>& out);
  // Writes registers (function 6 for one unless `multiple`, else 16) or coils (5 or 15).
  int write(Table table, int start, std::span<const std::uint16_t> words, bool multiple);

  // A short text of the last failure (the system's errno text), for the journal.
  QString lastError() const { return m_lastError; }

 private:
  int failure();

  Endpoint m_endpoint;
  Timeouts m_timeouts;
  modbus_t* m_ctx = nullptr;
  bool m_connected = false;
  QString m_lastError;
};

}  // namespace modbus
