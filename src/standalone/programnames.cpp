#include "standalone/programnames.h"

#include <QFileInfo>

namespace standalone {

QString targetExecutablePath(const QString& projectPath) {
  const QFileInfo project(projectPath);
  QString name = project.fileName().toLower();
  name.replace(QStringLiteral(".sdx"), QStringLiteral(".exe"));
  if (!name.contains(QStringLiteral(".exe"))) name += QStringLiteral(".exe");
  // The length of the original file name is cut from the original path, which keeps the folder's
  // case: "/Work/Plan.SDX" gives "/Work/" and then "/Work/plan.exe".
  const QString folder = projectPath.left(projectPath.size() - project.fileName().size());
  return folder + name;
}

QString executableBaseName(const QString& executablePath) {
  return QFileInfo(executablePath.toLower()).fileName().remove(QStringLiteral(".exe"));
}

QString extractedProjectName(const QString& executablePath) {
  return executableBaseName(executablePath) + QStringLiteral(".tmp");
}

}  // namespace standalone
