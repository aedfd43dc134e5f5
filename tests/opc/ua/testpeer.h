// The real OPC UA server of the live tests (node-opcua, tests/opc/peer), which
// scripts/install-test-peer installs into the build tree (CTest runs it first, as the fixture
// opcua_peer). Every CTest entry is a process of its own: the first test of a process that needs
// the server starts one for that process alone, on a free loopback port, so tests that write,
// stop or kill it disturb no other.
#pragma once

#include <gtest/gtest.h>

#include "support/liveskip.h"

#include <sys/types.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

class TestPeer : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // Starts the server unless it runs already; false (see whyNotRunning) when it cannot.
  static bool ensureRunning();
  // The server's URL, or empty (with the reason) when it is not running.
  static QString url();
  static QString whyNotRunning();
  // The server's process id (to stop and continue it: a server that is there but silent).
  static qint64 pid();
  // Kills the server (SIGKILL, as a crash would) and starts it again on the same port; the URL
  // stays. For the reconnection tests.
  static bool kill();
  static bool startAgain();
  // Starts the server again (on the same port when it ran) with these environment entries
  // ("OPCUA_ITEMS=20000", see tests/opc/peer/server.js); they stay for later starts.
  static bool restartWith(const QList<QByteArray>& environment);

 private:
  bool start(std::uint16_t port = 0);
  pid_t pid_ = 0;
  std::unique_ptr<QTemporaryDir> scratch_;  // made at the first start
};

// Starts the server; skips the test with the reason when it cannot (fails it in CI).
#define REQUIRE_TEST_PEER()               \
  REQUIRE_LIVE(TestPeer::ensureRunning(), \
               "the OPC UA test server: " + TestPeer::whyNotRunning().toStdString())
