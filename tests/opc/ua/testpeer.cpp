#include "testpeer.h"

#include "support/spawnlogged.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <cstdio>

extern char** environ;

namespace {
QString g_url;
QList<QByteArray> g_environment;  // for the server's every start
QString g_reason = "not started";
qint64 g_pid = 0;
TestPeer* g_instance = nullptr;

// A port below the ephemeral range (a port inside it can be taken by an outgoing connection)
// that nothing listens on now.
std::uint16_t freeLoopbackPort() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const auto port =
        static_cast<std::uint16_t>(20000 + QRandomGenerator::global()->bounded(12000));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (free) return port;
  }
  return 0;
}

// The exit code, or -1 when the child is still running after `ms` (it is then left running).
int waitExit(pid_t pid, int ms) {
  QElapsedTimer t;
  t.start();
  do {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    QThread::msleep(20);
  } while (t.elapsed() < ms);
  return -1;
}

QByteArray tail(const QString& log) {
  QFile f(log);
  return f.open(QIODevice::ReadOnly) ? f.readAll().right(2000) : QByteArray();
}

}  // namespace

QString TestPeer::url() {
  return g_url;
}
QString TestPeer::whyNotRunning() {
  return g_reason;
}
qint64 TestPeer::pid() {
  return g_pid;
}

bool TestPeer::ensureRunning() {
  if (!g_url.isEmpty()) return true;
  if (!g_instance) {
    g_reason = "no TestPeer environment in this test binary";
    return false;
  }
  static bool tried = false;  // one attempt per process: a server that failed fails again
  if (tried) return false;
  tried = true;
  const QString work = QStringLiteral(STENDOR_OPCUA_PEER_WORK);
  if (!QFile::exists(work + "/node_modules/node-opcua/package.json") ||
      !QFile::exists(work + "/server.js")) {
    g_reason = "node-opcua is not installed in " + work +
               " (scripts/install-test-peer installs it; CTest runs it before the live tests)";
    return false;
  }
  if (!g_instance->start()) {
    std::fprintf(stderr, "OPC UA test server not running: %s\n", qPrintable(g_reason));
    return false;
  }
  return true;
}

bool TestPeer::start(std::uint16_t port) {
  if (!port) port = freeLoopbackPort();
  if (!port) {
    g_reason = "no free loopback port";
    return false;
  }
  // The installation is shared by the processes of a test run; the log and node-opcua's
  // settings folder are this process's own.
  if (!scratch_) scratch_ = std::make_unique<QTemporaryDir>();
  if (!scratch_->isValid()) {
    g_reason = "no temporary folder";
    return false;
  }
  const QString log = scratch_->filePath("server.log");
  QFile::remove(log);
  pid_ = testsupport::spawnLogged(
      QStringLiteral(STENDOR_OPCUA_PEER_WORK), {"node", "server.js", QString::number(port)}, log,
      QList<QByteArray>{"XDG_CONFIG_HOME=" + QFile::encodeName(scratch_->filePath("xdg"))} +
          g_environment);
  if (!pid_) {
    g_reason = "node is not installed (scripts/install-deps installs nodejs and npm)";
    return false;
  }
  // Wait for the server's own READY line; polling the port could meet a self-connect.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 30000 && waitExit(pid_, 100) < 0) {
    if (tail(log).contains("READY")) {
      g_url = QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port);
      g_pid = pid_;
      return true;
    }
  }
  g_reason = "the server did not report READY: " + QString::fromLocal8Bit(tail(log));
  return false;
}

bool TestPeer::kill() {
  if (!g_instance || !g_instance->pid_) return false;
  ::kill(g_instance->pid_, SIGKILL);
  const bool ended = waitExit(g_instance->pid_, 5000) >= 0;
  g_instance->pid_ = 0;
  return ended;
}

bool TestPeer::startAgain() {
  if (!g_instance || g_url.isEmpty()) return false;
  const auto port = static_cast<std::uint16_t>(QUrl(g_url).port());
  return g_instance->start(port);
}

bool TestPeer::restartWith(const QList<QByteArray>& environment) {
  g_environment = environment;
  if (g_url.isEmpty()) return ensureRunning();
  const auto port = static_cast<std::uint16_t>(QUrl(g_url).port());
  if (!kill()) return false;
  g_url.clear();
  return g_instance->start(port);
}

void TestPeer::SetUp() {
  g_instance = this;
}

void TestPeer::TearDown() {
  g_url.clear();
  g_pid = 0;
  if (!pid_) return;
  ::kill(pid_, SIGTERM);  // the server shuts down cleanly
  if (waitExit(pid_, 5000) < 0) {
    ::kill(pid_, SIGKILL);
    waitExit(pid_, 2000);
  }
  pid_ = 0;
}
