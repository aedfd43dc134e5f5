#include "testbroker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>

namespace mqtttest {

TestBroker::TestBroker() {
  QTcpServer probe;
  if (probe.listen(QHostAddress::LocalHost, 0)) m_port = probe.serverPort();
}

TestBroker::~TestBroker() {
  kill();
}

QString TestBroker::program() {
  QString p = QStandardPaths::findExecutable(QStringLiteral("mosquitto"));
  if (p.isEmpty())
    p = QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {QStringLiteral("/usr/sbin")});
  return p;
}

bool TestBroker::start() {
  if (m_port == 0) return false;
  const QString config = m_dir.filePath(QStringLiteral("mosquitto.conf"));
  QFile f(config);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write(
      QStringLiteral("listener %1 127.0.0.1\npersistence false\nlog_dest stderr\nlog_type error\n")
          .arg(m_port)
          .toUtf8());
  if (m_tls)
    f.write("cafile " + QFile::encodeName(m_dir.filePath(QStringLiteral("ca.crt"))) +
            "\ncertfile " + QFile::encodeName(m_dir.filePath(QStringLiteral("server.crt"))) +
            "\nkeyfile " + QFile::encodeName(m_dir.filePath(QStringLiteral("server.key"))) + '\n');
  f.write(m_passwordFile.isEmpty()
              ? QByteArray("allow_anonymous true\n")
              : "allow_anonymous false\npassword_file " + QFile::encodeName(m_passwordFile) + '\n');
  f.close();
  m_process = std::make_unique<QProcess>();
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process->start(program(), {QStringLiteral("-c"), config});
  if (!m_process->waitForStarted(5000)) return false;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 5000) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
    if (s.waitForConnected(200)) return true;
    if (m_process->state() != QProcess::Running) {
      qWarning("mosquitto ended at its start (exit code %d)", m_process->exitCode());
      return false;
    }
    QThread::msleep(20);
  }
  return false;
}

bool TestBroker::requirePassword(const QString& user, const QString& password) {
  m_passwordFile = m_dir.filePath(QStringLiteral("passwords"));
  QFile::remove(m_passwordFile);
  if (QProcess::execute(
          QStringLiteral("mosquitto_passwd"),
          {QStringLiteral("-b"), QStringLiteral("-c"), m_passwordFile, user, password}) != 0)
    return false;
  // Started as root, the broker reads the file as its own user "mosquitto".
  using P = QFileDevice;
  return QFile::setPermissions(m_dir.path(), P::ReadOwner | P::WriteOwner | P::ExeOwner |
                                                 P::ExeGroup | P::ExeOther) &&
         QFile::setPermissions(m_passwordFile,
                               P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther);
}

bool TestBroker::useTls(QString& caFile) {
  static int authorities = 0;
  const QString ca = m_dir.filePath(QStringLiteral("ca%1").arg(++authorities));
  const auto openssl = [this](const QStringList& arguments) {
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), arguments);
    return p.waitForFinished(30000) && p.exitCode() == 0;
  };
  const QString dir = m_dir.path() + u'/';
  if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                "/CN=Stendor test CA", "-keyout", ca + ".key", "-out", ca + ".crt"}) ||
      !openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                dir + "server.key", "-out", dir + "server.csr"}))
    return false;
  QFile ext(dir + "server.ext");
  if (!ext.open(QIODevice::WriteOnly)) return false;
  ext.write("subjectAltName=IP:127.0.0.1\n");
  ext.close();
  if (!openssl({"x509", "-req", "-in", dir + "server.csr", "-CA", ca + ".crt", "-CAkey",
                ca + ".key", "-CAcreateserial", "-days", "2", "-extfile", dir + "server.ext",
                "-out", dir + "server.crt"}))
    return false;
  QFile::remove(dir + "ca.crt");
  if (!QFile::copy(ca + ".crt", dir + "ca.crt")) return false;
  // Started as root, the broker reads its files as its own user "mosquitto".
  using P = QFileDevice;
  for (const char* name : {"ca.crt", "server.crt", "server.key"})
    QFile::setPermissions(dir + QString::fromLatin1(name),
                          P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther);
  QFile::setPermissions(m_dir.path(),
                        P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ExeGroup | P::ExeOther);
  m_tls = true;
  caFile = ca + ".crt";
  return true;
}

void TestBroker::kill() {
  if (!m_process) return;
  m_process->kill();
  m_process->waitForFinished(5000);
  m_process.reset();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace mqtttest
