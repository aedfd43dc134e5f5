// The report's path rules and template readers under fuzzing. An input is a report type byte,
// a name line (as the name contact gives it), a folder line (the FolderName property) and a
// template (text, or a workbook). Nothing may crash or hang, and what the rules accept must
// hold what they promise: a path from the name contact stays in the folder, a report name has
// its type's extension, and an accepted automatically named target has no ".." and no hidden
// folder outside the own folders.

#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "office/workbook/workbook.h"
#include "platform/projectfolder.h"
#include "report/core/reportfiles.h"
#include "report/core/reportpaths.h"
#include "report/core/reporttarget.h"
#include "report/core/templatetext.h"
#include "report/core/valuesdatabase.h"

namespace {

// The name test creates (and removes) files in the current directory: a scratch one.
const QString& scratch() {
  static QTemporaryDir dir;
  static const QString path = [] {
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) std::abort();
    QDir().mkpath(QStringLiteral(".project/out"));
    platform::setProjectFolder(QDir::currentPath() + QStringLiteral("/.project"));
    return QDir::currentPath();
  }();
  return path;
}

void check(bool promise) {
  if (!promise) std::abort();
}

QString line(const QByteArray& bytes, qsizetype& at) {
  const qsizetype end = bytes.indexOf('\n', at);
  const qsizetype stop = end < 0 ? bytes.size() : end;
  const QString text = QString::fromUtf8(bytes.mid(at, stop - at));
  at = end < 0 ? bytes.size() : end + 1;
  return text;
}

void pathRules(int type, const QString& name, const QString& folder, const QString& templ) {
  const QString cwd = scratch();
  QString refusal;
  const QString path = report::autoReportPath(name, folder, cwd, &refusal);
  const bool folderPart = name.contains(u'/') || name.contains(u'\\') || name == u"..";
  check(!folderPart || (path.isEmpty() && !refusal.isEmpty()));
  if (path.isEmpty()) return;
  check(refusal.isEmpty() && path.endsWith(u'/' + name));
  const QString named = report::withReportExtension(path, type, templ);
  check(named.startsWith(path) && report::hasOwnExtension(named, type));
  const QStringList own = report::ownFolders();
  if (!report::targetRefusal(named, type, true, own).isEmpty()) return;
  check(!named.split(u'/').contains(QStringLiteral("..")));
  const QString dir = QDir::cleanPath(named.left(named.lastIndexOf(u'/')));
  check(report::folderRefusal(dir.isEmpty() ? QStringLiteral("/") : dir, own).isEmpty());
  // The report name keeps its promise as numbered too.
  check(report::hasOwnExtension(report::numberedName(named), type));
}

void templateReaders(const QByteArray& bytes) {
  report::ValuesDatabase values;
  values.set(QStringLiteral("U"), QStringLiteral("&U/&1"));
  values.set(QStringLiteral("Имя"), QStringLiteral("Опыт"));
  const QString text = report::decodeReportText(bytes);
  report::replaceLeftoverMarkers(report::fillMarkers(text, values));
  auto book = office::Workbook::fromBytes(bytes);
  if (!book) return;
  for (int s = 0; s < book->sheetCount(); ++s)
    for (int c = 0; c < std::min(book->usedColumns(s), 16); ++c)
      for (int r = 0; r < std::min(book->usedRows(s), 64); ++r) {
        const office::CellType t = book->cellType(s, r, c);
        if (t != office::CellType::Text8 && t != office::CellType::WideText) continue;
        book->setCellText(
            s, r, c,
            report::replaceLeftoverMarkers(report::fillMarkers(book->cellText(s, r, c), values)));
      }
  book->saved();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (bytes.isEmpty()) return 0;
  const int type = static_cast<std::uint8_t>(bytes[0]) % 4;
  qsizetype at = 1;
  const QString name = line(bytes, at);
  const QString folder = line(bytes, at);
  const QByteArray templ = bytes.mid(at);
  pathRules(type, name, folder, type == 1 ? QStringLiteral("t.docx") : QStringLiteral("t.xlsx"));
  templateReaders(templ);
  return 0;
}
