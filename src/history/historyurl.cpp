#include "history/historyurl.h"

#include <QFileInfo>

#include "history/sqlitestore.h"
#include "platform/stendorhome.h"

namespace history {

bool parseHistoryUrl(const QString& url, HistoryLocation& out, QString& error) {
  out = {};
  if (url.startsWith(QLatin1String("sqlite:"))) {
    out.kind = HistoryLocation::Kind::Sqlite;
    out.path = url.mid(7);
    return true;
  }
  error = QStringLiteral("--history needs sqlite:PATH, not ") + url;
  return false;
}

QString defaultSqlitePath(const QString& projectFile) {
  const QString name = QFileInfo(projectFile).completeBaseName();
  return platform::stendorHome() + QStringLiteral("history/") +
         (name.isEmpty() ? QStringLiteral("untitled") : name) + QStringLiteral(".sqlite");
}

std::unique_ptr<HistoryStore> makeHistoryStore(const HistoryLocation& location,
                                               const QString& projectFile) {
  switch (location.kind) {
    case HistoryLocation::Kind::Sqlite:
      return std::make_unique<SqliteStore>(location.path.isEmpty() ? defaultSqlitePath(projectFile)
                                                                   : location.path);
    case HistoryLocation::Kind::None:
      break;
  }
  return nullptr;
}

}  // namespace history
