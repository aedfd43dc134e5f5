// The real OPC UA server of the live tests (node-opcua), installed from the npm registry into a
// writable copy in the build tree and started once per test binary on a free loopback port.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <QString>
#include <cstdint>

class TestPeer : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // The server's URL, or empty (with the reason) when it could not start.
  static QString url();
  static QString whyNotRunning();
  // The server's process id (to stop and continue it: a server that is there but silent).
  static qint64 pid();
  // Kills the server (SIGKILL, as a crash would) and starts it again on the same port; the URL
  // stays. For the reconnection tests.
  static bool kill();
  static bool startAgain();

 private:
  bool install(const QString& work);
  bool start(const QString& work, std::uint16_t port = 0);
  pid_t pid_ = 0;
};

// Skips the test with the reason when the server is not running.
#define REQUIRE_TEST_PEER()                                    \
  do {                                                         \
    if (TestPeer::url().isEmpty())                             \
      GTEST_SKIP() << "OPC UA test server not running: "       \
                   << TestPeer::whyNotRunning().toStdString(); \
  } while (0)
