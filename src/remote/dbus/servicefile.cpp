#include "remote/dbus/servicefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "remote/dbus/documentservice.h"

namespace remote {
namespace {

QString dataHome() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is to be ignored.
  if (xdg.startsWith(QLatin1Char('/'))) return xdg;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

// The Exec line is split by the bus at spaces and unescapes nothing else, so a program path with
// a space or a quote cannot be written safely.
bool isSafeExecPath(const QString& program) {
  if (!program.startsWith(QLatin1Char('/'))) return false;
  for (QChar c : program)
    if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\') ||
        c.unicode() < 0x20)
      return false;
  return true;
}

}  // namespace

QString serviceFilePath() {
  return dataHome() + QStringLiteral("/dbus-1/services/") + QString::fromLatin1(kServiceName) +
         QStringLiteral(".service");
}

bool installServiceFile(const QString& program, QString* why) {
  auto fail = [why](const QString& reason) {
    if (why) *why = reason;
    return false;
  };
  if (!isSafeExecPath(program))
    return fail(QStringLiteral("the program's path cannot be named in a service file: ") + program);
  const QString path = serviceFilePath();
  if (!QDir().mkpath(QFileInfo(path).path())) return fail(QStringLiteral("cannot create ") + path);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 --automation\n")
                           .arg(QString::fromLatin1(kServiceName), program);
  file.write(text.toUtf8());
  if (!file.commit()) return fail(file.errorString());
  return true;
}

bool removeServiceFile() {
  const QString path = serviceFilePath();
  return !QFileInfo::exists(path) || QFile::remove(path);
}

}  // namespace remote
