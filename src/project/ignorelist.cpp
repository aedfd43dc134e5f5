/*
 * Keeps one process-wide list of component types that are not to be created. readIgnoreList
 * replaces it with what parseIgnoreList finds in the library folder's file, and isIgnored answers
 * from the last read, so nothing is ignored before the first one.
 */
#include "project/ignorelist.h"

#include <QFile>
#include <QFileInfo>

#include "platform/messagebox.h"
#include "platform/textnumbers.h"

namespace project {
namespace {

std::vector<LibraryRecord>& list() {
  static std::vector<LibraryRecord> records;
  return records;
}

}  // namespace

std::vector<LibraryRecord> parseIgnoreList(const QString& text) {
  static const QString begin = QStringLiteral("<begin>");
  static const QString end = QStringLiteral("<end>");
  std::vector<LibraryRecord> records;
  qsizetype pos = 0;
  // Each begin mark found counts towards the limit, including those whose record is dropped for
  // want of a name.
  for (int examined = 0; examined < 1000; ++examined) {
    const qsizetype start = text.indexOf(begin, pos);
    if (start < 0) break;
    pos = start + begin.size();
    std::vector<QString> tokens;
    // Each bracketed piece up to the end mark is a token, and text between brackets is skipped.
    // After 100 tokens the record is closed as it is, and the search for the next begin mark goes
    // on from there.
    for (int t = 0; t < 100; ++t) {
      const qsizetype open = text.indexOf(u'<', pos);
      if (open < 0) {
        // An unfinished record uses up the rest of the text, but the tokens read so far still
        // count.
        pos = text.size();
        break;
      }
      if (QStringView(text).mid(open).startsWith(end)) {
        pos = open + end.size();
        break;
      }
      const qsizetype close = text.indexOf(u'>', open + 1);
      if (close < 0) {
        pos = text.size();
        break;
      }
      tokens.push_back(text.mid(open + 1, close - open - 1));
      pos = close + 1;
    }
    LibraryRecord r;
    // Tokens are taken by position: 3, Pump, Lib.Pump gives group 3, that name and that ProgID,
    // with help left empty. Tokens after the fourth are ignored.
    if (tokens.size() > 0) r.group = platform::parseLeadingInt(tokens[0]);
    if (tokens.size() > 1) r.name = tokens[1];
    if (tokens.size() > 2) r.progId = tokens[2];
    if (tokens.size() > 3) r.help = tokens[3];
    if (!r.name.isEmpty()) records.push_back(r);
  }
  return records;
}

void readIgnoreList(const QString& libraryFolder) {
  list().clear();
  if (libraryFolder.isEmpty()) return;
  // The name is appended directly, so the folder has to end with its separator.
  const QString path = libraryFolder + QStringLiteral("_IgnoreInfo.inf");
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    platform::messageBox(path + QStringLiteral(": Файл не найден"));
    return;
  }
  list() = parseIgnoreList(QString::fromUtf8(file.readAll()));
}

const std::vector<LibraryRecord>& ignoreList() {
  return list();
}

bool isIgnored(const QString& progId) {
  // The comparison is exact, including upper and lower case.
  for (const LibraryRecord& r : list())
    if (r.progId == progId) return true;
  return false;
}

}  // namespace project
