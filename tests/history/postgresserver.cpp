/*
 * Gives a test its own PostgreSQL server: start() finds the server programs, makes a temporary
 * folder, runs initdb in it and picks a port, then launch() starts postgres and polls it until it
 * accepts connections. Folder and port are kept in members, so restart() after kill() brings the
 * same data back under the same url(). Both initdb and postgres go through asServerUser(), which
 * drops root. A successful start() has to come first, since launch() uses the folder and port it
 * sets.
 */
#include "postgresserver.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

namespace testsupport {

namespace {

// Serves as user id and as group id, in setpriv and in the chown of the cluster folder; the two
// must agree or initdb cannot write there.
constexpr uid_t kNobody = 65534;

QString findBinFolder() {
  QProcess config;
  config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
  if (config.waitForFinished(10000) && config.exitCode() == 0) {
    const QString bin = QString::fromUtf8(config.readAllStandardOutput()).trimmed();
    // pg_config can be installed without the server programs, so its answer counts only when
    // initdb is there.
    if (QFileInfo::exists(bin + QStringLiteral("/initdb"))) return bin;
  }
  const QStringList versions =
      QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& v : versions) {
    const QString bin = QStringLiteral("/usr/lib/postgresql/") + v + QStringLiteral("/bin");
    if (QFileInfo::exists(bin + QStringLiteral("/initdb"))) return bin;
  }
  return {};
}

// Binding to port 0 makes the kernel pick a free port, which getsockname() reads back; closing the
// socket frees it for postgres. Returns 0 when either call fails.
int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

// The server must be gone before the members are destroyed, because m_dir deletes the folder it
// works in.
PostgresServer::~PostgresServer() {
  stop();
}

// setpriv replaces itself with the program it is given, so processId() is that of postgres and the
// signals in kill() and stop() reach it.
QStringList PostgresServer::asServerUser(const QString& program,
                                         const QStringList& arguments) const {
  if (::geteuid() != 0) return QStringList{program} + arguments;
  return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kNobody),
                     QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
                     program} +
         arguments;
}

bool PostgresServer::run(const QString& program, const QStringList& arguments, QString& why) const {
  const QStringList command = asServerUser(program, arguments);
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(command.first(), command.mid(1));
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    why = command.join(u' ') + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAll());
    return false;
  }
  return true;
}

bool PostgresServer::start(QString& why) {
  m_bin = findBinFolder();
  if (m_bin.isEmpty()) {
    why = QStringLiteral("PostgreSQL's server programs (Debian postgresql)");
    return false;
  }
  if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
    why = QStringLiteral("setpriv, to run PostgreSQL as an unprivileged user");
    return false;
  }
  m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/stendor-pg-XXXXXX"));
  if (!m_dir->isValid()) {
    why = QStringLiteral("a temporary folder");
    return false;
  }
  // QTemporaryDir gives access to the folder's owner alone, so the user that runs initdb has to
  // own it.
  if (::geteuid() == 0 && ::chown(m_dir->path().toUtf8().constData(), kNobody, kNobody) != 0) {
    why = QStringLiteral("a folder the unprivileged user may write");
    return false;
  }
  if (!run(m_bin + QStringLiteral("/initdb"),
           {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-U"),
            QStringLiteral("stendor"), QStringLiteral("--auth=trust"), QStringLiteral("-E"),
            QStringLiteral("UTF8"), QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
           why))
    return false;
  m_port = freeLoopbackPort();
  return launch(why);
}

bool PostgresServer::launch(QString& why) {
  // The Unix socket goes into the temporary folder, where the server's user may write. With
  // fsync=off a killed process still keeps what it had handed to the kernel; only a crash of the
  // machine could lose it.
  const QStringList command = asServerUser(
      m_bin + QStringLiteral("/postgres"),
      {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-p"),
       QString::number(m_port), QStringLiteral("-k"), m_dir->path(), QStringLiteral("-c"),
       QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
       QStringLiteral("fsync=off")});
  m_server.setProcessChannelMode(QProcess::MergedChannels);
  m_server.start(command.first(), command.mid(1));
  if (!m_server.waitForStarted(10000)) {
    why = QStringLiteral("postgres did not start");
    return false;
  }
  const QByteArray uri = url().toUtf8();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 30000) {
    if (PQping(uri.constData()) == PQPING_OK) return true;
    // A postgres that has already exited ends the wait at once instead of after 30 seconds.
    if (m_server.state() == QProcess::NotRunning) break;
    QThread::msleep(50);
  }
  why = QStringLiteral("postgres did not answer: ") + QString::fromUtf8(m_server.readAll());
  return false;
}

bool PostgresServer::restart(QString& why) {
  stop();
  // Backends of a killed server may hold its shared memory a moment longer.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (launch(why)) return true;
    // QProcess refuses start() while its last process still runs, so a postgres that gave up gets
    // time to exit.
    m_server.waitForFinished(1000);
    QThread::msleep(250);
  }
  return false;
}

void PostgresServer::kill() {
  if (m_server.state() == QProcess::NotRunning) return;
  ::kill(static_cast<pid_t>(m_server.processId()), SIGKILL);
  m_server.waitForFinished(10000);
  // The backends leave once they see their postmaster gone.
  QThread::msleep(200);
}

void PostgresServer::stop() {
  if (m_server.state() == QProcess::NotRunning) return;
  ::kill(static_cast<pid_t>(m_server.processId()), SIGINT);  // fast shutdown
  if (!m_server.waitForFinished(20000)) kill();
}

QString PostgresServer::url() const {
  return QStringLiteral("postgresql://stendor@127.0.0.1:%1/postgres").arg(m_port);
}

}  // namespace testsupport
