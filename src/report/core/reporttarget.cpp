/*
 * Decides whether a report may be written at a path, answering with a reason or with an empty
 * string for yes. targetRefusal checks the extension, then for automatic names the folder through
 * folderRefusal, and last what already stands at the path. Folders are compared as lists of
 * components, once as written and once with links resolved.
 */
#include "report/core/reporttarget.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/projectfolder.h"
#include "platform/stendorhome.h"
#include "report/core/reportpaths.h"

namespace report {

namespace {

// An unknown type has no extensions, so hasOwnExtension is false for it and targetRefusal refuses
// any path.
QStringList ownExtensions(int reportType) {
  switch (reportType) {
    case 0:
      return {QStringLiteral(".txt")};
    case 1:
      return {QStringLiteral(".doc"), QStringLiteral(".docx")};
    case 2:
      return {QStringLiteral(".xls"), QStringLiteral(".xlsx")};
    case 3:
      return {QStringLiteral(".dtu")};
    default:
      return {};
  }
}

// The components of an absolute path without empty and "." ones ("" stays out).
QStringList componentsOf(const QString& path) {
  QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  parts.removeAll(QStringLiteral("."));
  return parts;
}

bool isInside(const QStringList& path, const QStringList& root) {
  // Comparing whole components keeps "/data/ab" out of the root "/data/a"; a path equal to the
  // root counts as inside.
  if (root.size() > path.size()) return false;
  for (qsizetype i = 0; i < root.size(); ++i)
    if (path[i] != root[i]) return false;
  return true;
}

// A hidden component in the part of `path` below the longest of `roots` it lies in.
bool hiddenOutside(const QStringList& path, const std::vector<QStringList>& roots) {
  // With the root "/home/.p" and the path "/home/.p/out/.x", the search starts at 2, passes "out"
  // and stops at ".x". Outside the roots it starts at 0.
  qsizetype from = 0;
  for (const QStringList& root : roots)
    if (!root.isEmpty() && isInside(path, root)) from = std::max(from, root.size());
  for (qsizetype i = from; i < path.size(); ++i)
    if (path[i].startsWith(u'.')) return true;
  return false;
}

// The path with the symbolic links of its existing part resolved; the part that does not exist
// yet (folders a report would create) is appended as written.
QStringList resolvedComponents(const QStringList& path) {
  // Drops components from the end until the rest exists. For "/a/link/new", where "link" leads to
  // "/b/.c" and "new" does not exist, the second try resolves and the result is b, .c, new.
  for (qsizetype existing = path.size(); existing >= 0; --existing) {
    const QString head = u'/' + path.mid(0, existing).join(u'/');
    const QString canonical = QFileInfo(head).canonicalFilePath();
    if (canonical.isEmpty()) continue;
    return componentsOf(canonical) + path.mid(existing);
  }
  return path;
}

}  // namespace

bool hasOwnExtension(const QString& path, int reportType) {
  const QString name = path.mid(path.lastIndexOf(u'/') + 1);
  for (const QString& extension : ownExtensions(reportType))
    if (name.endsWith(extension, Qt::CaseInsensitive)) return true;
  return false;
}

QString withReportExtension(const QString& path, int reportType, const QString& templatePath) {
  // "v1.2" has a point, so withDefaultExtension leaves it alone and the second step makes it
  // "v1.2.txt" for type 0; "day.TXT" stays as it is.
  const QString extension = defaultExtension(reportType, templatePath);
  const QString named = withDefaultExtension(path, extension);
  return hasOwnExtension(named, reportType) ? named : named + extension;
}

QStringList ownFolders() {
  QStringList folders{platform::stendorHome()};
  if (!platform::projectFolder().isEmpty()) folders << platform::projectFolder();
  return folders;
}

QString folderRefusal(const QString& folder, const QStringList& own) {
  const QStringList written = folder.split(u'/', Qt::SkipEmptyParts);
  if (written.contains(QStringLiteral(".."))) return QStringLiteral("папка с \"..\"");
  std::vector<QStringList> roots, resolvedRoots;
  for (const QString& root : own) {
    // A root that is empty or relative exempts nothing.
    if (root.isEmpty() || !root.startsWith(u'/')) continue;
    const QStringList parts = componentsOf(QDir::cleanPath(root));
    roots.push_back(parts);
    resolvedRoots.push_back(resolvedComponents(parts));
  }
  const QStringList path = componentsOf(folder);
  // The first test catches a hidden name that links to a plain folder, the second a plain name
  // that links into a hidden one. The roots are resolved too, or an own folder reached through a
  // link would no longer match.
  if (hiddenOutside(path, roots) || hiddenOutside(resolvedComponents(path), resolvedRoots))
    return QStringLiteral("скрытая папка");
  return {};
}

QString targetRefusal(const QString& path, int reportType, bool autoNamed, const QStringList& own) {
  if (path.isEmpty()) return QStringLiteral("имя не задано");
  if (!hasOwnExtension(path, reportType))
    return QStringLiteral("расширение не отвечает типу отчета");
  // As written: QFileInfo would take the ".." out.
  if (autoNamed && path.split(u'/').contains(QStringLiteral("..")))
    return QStringLiteral("папка с \"..\"");
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (autoNamed) {
    const QString why = folderRefusal(absolute.left(absolute.lastIndexOf(u'/')), own);
    if (!why.isEmpty()) return why;
  }
  struct stat st {};
  // lstat looks at the link itself, where stat would report the file behind it. When nothing is
  // there yet the call fails and the path is accepted.
  if (::lstat(QFile::encodeName(absolute).constData(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return QStringLiteral("файл отчета - символическая ссылка");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("файл отчета - не обычный файл");
  }
  return {};
}

}  // namespace report
