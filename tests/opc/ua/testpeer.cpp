#include "testpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

namespace {
QString g_url;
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

// Copies `from` over `to` unless they are equal already; `changed` says whether it did.
bool copyIfChanged(const QString& from, const QString& to, bool& changed) {
  changed = false;
  QFile src(from);
  if (!src.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = src.readAll();
  QFile dst(to);
  if (dst.open(QIODevice::ReadOnly) && dst.readAll() == bytes) return true;
  dst.close();
  if (!dst.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  changed = true;
  return dst.write(bytes) == bytes.size();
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

bool TestPeer::install(const QString& work) {
  const QString source = qEnvironmentVariableIsSet("STENDOR_OPCUA_PEER")
                             ? qEnvironmentVariable("STENDOR_OPCUA_PEER")
                             : QStringLiteral(STENDOR_OPCUA_PEER_DIR);
  if (!QFile::exists(source + "/server.js")) {
    g_reason = "no server.js in " + source;
    return false;
  }
  QDir().mkpath(work);
  bool packageChanged = false;
  for (const char* name : {"package.json", "server.js"}) {
    bool changed = false;
    if (!copyIfChanged(source + "/" + name, work + "/" + name, changed)) {
      g_reason = QStringLiteral("cannot copy %1 into %2").arg(name, work);
      return false;
    }
    if (QByteArray(name) == "package.json") packageChanged = changed;
  }
  // Installed once per build tree; again only when the server's dependencies change.
  if (!packageChanged && QFile::exists(work + "/node_modules/node-opcua/package.json")) return true;
  QProcess npm;
  npm.setWorkingDirectory(work);
  npm.setProcessChannelMode(QProcess::MergedChannels);
  npm.start("npm", {"install", "--no-audit", "--no-fund", "--cache", work + "/npmcache"});
  if (!npm.waitForStarted(10000)) {
    g_reason = "npm is not installed (scripts/install-deps installs nodejs and npm)";
    return false;
  }
  if (!npm.waitForFinished(240000) || npm.exitCode() != 0) {
    g_reason = "npm install failed: " + QString::fromLocal8Bit(npm.readAll().right(2000));
    npm.kill();
    npm.waitForFinished(2000);
    return false;
  }
  return true;
}

bool TestPeer::start(const QString& work, std::uint16_t port) {
  if (!port) port = freeLoopbackPort();
  if (!port) {
    g_reason = "no free loopback port";
    return false;
  }
  process_ = std::make_unique<QProcess>();
  process_->setWorkingDirectory(work);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", work + "/xdg");
  process_->setProcessEnvironment(env);
  process_->start("node", {"server.js", QString::number(port)});
  if (!process_->waitForStarted(10000)) {
    g_reason = "node is not installed (scripts/install-deps installs nodejs and npm)";
    return false;
  }
  // Wait for the server's own READY line; polling the port could meet a self-connect.
  QByteArray output;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 30000 && process_->state() == QProcess::Running) {
    process_->waitForReadyRead(200);
    output += process_->readAllStandardOutput();
    if (output.contains("READY")) {
      g_url = QStringLiteral("opc.tcp://127.0.0.1:%1").arg(port);
      g_pid = process_->processId();
      return true;
    }
  }
  g_reason = "the server did not report READY: " +
             QString::fromLocal8Bit(output + process_->readAllStandardError()).right(2000);
  return false;
}

bool TestPeer::kill() {
  if (!g_instance || !g_instance->process_) return false;
  g_instance->process_->kill();
  return g_instance->process_->waitForFinished(5000);
}

bool TestPeer::startAgain() {
  if (!g_instance || g_url.isEmpty()) return false;
  const auto port = static_cast<std::uint16_t>(QUrl(g_url).port());
  return g_instance->start(QStringLiteral(STENDOR_OPCUA_PEER_WORK), port);
}

void TestPeer::SetUp() {
  g_instance = this;
  const QString work = QStringLiteral(STENDOR_OPCUA_PEER_WORK);
  if (!install(work) || !start(work)) {
    std::fprintf(stderr, "OPC UA test server not running, live tests skipped: %s\n",
                 qPrintable(g_reason));
    TearDown();
  }
}

void TestPeer::TearDown() {
  g_url.clear();
  g_pid = 0;
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();  // SIGTERM: the server shuts down cleanly
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(2000);
    }
  }
  process_.reset();
}
