// The Modbus server of the live tests: tests/modbus/testserver.py on Debian's own python3 (where
// python3-pymodbus is), one per test on a free loopback port, so a test that stops or slows its
// server disturbs no other.
#pragma once

#include <QProcess>
#include <QString>
#include <memory>

#include "support/liveskip.h"

class ModbusTestServer {
 public:
  ~ModbusTestServer();
  // Starts the server (on `port`, or a free one) answering every read `delayMs` late.
  bool start(int port = 0, int delayMs = 0);
  void kill();  // SIGKILL, as a crash or a pulled cable would
  int port() const { return m_port; }
  // Why the server cannot run here (pymodbus missing), or empty.
  static QString whyUnavailable();

 private:
  std::unique_ptr<QProcess> m_process;
  int m_port = 0;
};

#define REQUIRE_MODBUS_SERVER()                              \
  REQUIRE_LIVE(ModbusTestServer::whyUnavailable().isEmpty(), \
               "the Modbus test server: " + ModbusTestServer::whyUnavailable().toStdString())
