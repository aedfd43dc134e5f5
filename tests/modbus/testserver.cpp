/*
 * Runs a Python Modbus server as a child process and learns its port from its standard output.
 * Starting first ends an earlier child, then blocks until the new one prints its ready line, so a
 * true result means the port is usable. The port number outlives the process, which lets a test
 * restart the server on the same one.
 */
#include "testserver.h"

namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");
}

QString ModbusTestServer::whyUnavailable() {
  // The import is tried once per process and the answer kept for later calls.
  static const QString why = [] {
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pymodbus.server.async_io")});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
      return QStringLiteral(
                 "python3-pymodbus (and python3-serial-asyncio) for %1; "
                 "scripts/install-deps installs them")
          .arg(kPython);
    return QString();
  }();
  return why;
}

ModbusTestServer::~ModbusTestServer() {
  kill();
}

bool ModbusTestServer::start(int port, int delayMs) {
  kill();
  m_process = std::make_unique<QProcess>();
  m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_process->start(kPython,
                   {QStringLiteral(STENDOR_MODBUS_SERVER), QStringLiteral("--port"),
                    QString::number(port), QStringLiteral("--delay-ms"), QString::number(delayMs)});
  if (!m_process->waitForStarted(10000)) return false;
  QByteArray out;
  // Output may arrive in pieces, so it is gathered until a whole line such as "READY 1502" is
  // there.
  while (!out.contains('\n')) {
    if (!m_process->waitForReadyRead(15000)) return false;
    out += m_process->readAllStandardOutput();
  }
  const QList<QByteArray> words = out.trimmed().split(' ');
  if (words.size() != 2 || words[0] != "READY") return false;
  m_port = words[1].toInt();
  return m_port > 0;
}

void ModbusTestServer::kill() {
  if (!m_process) return;
  m_process->kill();
  m_process->waitForFinished(5000);
  m_process.reset();
}
