#include "testpeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>

extern char** environ;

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
// Started with posix_spawn rather than QProcess: the thread checker loses the parent's
// synchronisation after QProcess forks, and then reports every hand-over of the client's threads.
// The child's output goes to `log`, so a chatty child never blocks on a full pipe.
pid_t spawn(const QString& dir, const QStringList& command, const QString& log,
            const QByteArray& extraEnv = {}) {
  std::vector<QByteArray> args, env;
  for (const QString& a : command) args.push_back(a.toLocal8Bit());
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (!extraEnv.isEmpty()) env.push_back(extraEnv);
  std::vector<char*> argv, envp;
  for (QByteArray& a : args) argv.push_back(a.data());
  for (QByteArray& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(dir).constData());
  posix_spawn_file_actions_addopen(&actions, 1, QFile::encodeName(log).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? 0 : pid;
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
  const QString log = work + "/npm.log";
  const pid_t npm = spawn(
      work, {"npm", "install", "--no-audit", "--no-fund", "--cache", work + "/npmcache"}, log);
  if (!npm) {
    g_reason = "npm is not installed (scripts/install-deps installs nodejs and npm)";
    return false;
  }
  const int code = waitExit(npm, 240000);
  if (code != 0) {
    g_reason = "npm install failed: " + QString::fromLocal8Bit(tail(log));
    if (code < 0) {
      ::kill(npm, SIGKILL);
      waitExit(npm, 2000);
    }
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
  const QString log = work + "/server.log";
  QFile::remove(log);
  pid_ = spawn(work, {"node", "server.js", QString::number(port)}, log,
               "XDG_CONFIG_HOME=" + QFile::encodeName(work + "/xdg"));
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
  if (!pid_) return;
  ::kill(pid_, SIGTERM);  // the server shuts down cleanly
  if (waitExit(pid_, 5000) < 0) {
    ::kill(pid_, SIGKILL);
    waitExit(pid_, 2000);
  }
  pid_ = 0;
}
