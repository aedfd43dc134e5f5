#include "report/core/reportpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace report {

namespace {

QString slashes(QString path) {
  return path.replace(u'\\', u'/');
}

QString joined(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The position where the file name of a path starts.
qsizetype fileNameStart(const QString& path) {
  return path.lastIndexOf(u'/') + 1;
}

// A name from the name contact must be usable as a file in the current directory: an existing
// one opens for reading and writing, a new one can be created (and is removed again).
bool passesFileTest(const QString& name) {
  if (name.contains(QChar(0))) return false;  // no file has such a name (Qt would warn)
  QFile file(name);
  if (file.exists()) return file.open(QIODevice::ReadWrite);
  if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return false;
  file.close();
  return file.remove();
}

bool hasFolderPart(const QString& name) {
  return name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..");
}

}  // namespace

QString resolveTemplatePath(const QString& name, const QString& currentDir) {
  QString path = slashes(name);
  if (path.isEmpty() || path.startsWith(u'/')) return path;
  QString base = currentDir;
  while (path.startsWith(QLatin1String("../"))) {
    path.remove(0, 3);
    const qsizetype cut = base.lastIndexOf(u'/');
    base.truncate(cut <= 0 ? 1 : cut);  // "/" is as high as it goes
  }
  return joined(base, path);
}

QString autoReportPath(QString name, const QString& folder, const QString& currentDir,
                       QString* refusal) {
  if (refusal) refusal->clear();
  // Before the rule of the leading ".", which would make "../x" the empty name.
  if (hasFolderPart(name)) {
    if (refusal) *refusal = QStringLiteral("имя отчета \"%1\" с папкой").arg(name);
    return {};
  }
  if (name.startsWith(u'.')) name.clear();
  if (name.isEmpty() || !passesFileTest(name)) return {};
  const QString dir = slashes(folder);
  QString path = dir.startsWith(u'/') ? dir + u'/' + name : currentDir + u'/' + dir + u'/' + name;
  while (path.contains(QLatin1String("//"))) path.replace(QLatin1String("//"), QLatin1String("/"));
  return path;
}

QString withDefaultExtension(const QString& path, const QString& extension) {
  if (path.indexOf(u'.', fileNameStart(path)) >= 0) return path;
  return path + extension;
}

QString numberedName(const QString& path) {
  const qsizetype dot = path.indexOf(u'.', fileNameStart(path)) < 0 ? -1 : path.lastIndexOf(u'.');
  const QString base = dot < 0 ? path : path.left(dot);
  const QString rest = dot < 0 ? QString() : path.mid(dot);
  for (int n = 2;; ++n) {
    const QString candidate = base + QStringLiteral("(%1)").arg(n) + rest;
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

QString defaultExtension(int reportType, const QString& templatePath) {
  switch (reportType) {
    case 0:
      return QStringLiteral(".txt");
    case 1:
      return templatePath.contains(QLatin1String(".docx")) ? QStringLiteral(".docx")
                                                           : QStringLiteral(".doc");
    case 2:
      return templatePath.contains(QLatin1String(".xlsx")) ? QStringLiteral(".xlsx")
                                                           : QStringLiteral(".xls");
    default:
      return QStringLiteral(".dtu");
  }
}

}  // namespace report
