/*
 * Parses a history URL into a HistoryLocation, tells whether two locations mean one store, and
 * builds the store. Parts the URL leaves out stay empty in the location; the defaults are filled
 * in only when locations are compared or a store is built. sameStore() and makeHistoryStore()
 * therefore have to use the same defaults for path and site.
 */
#include "history/historyurl.h"

#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

#include "history/postgresstore.h"
#include "history/sqlitestore.h"
#include "platform/stendorhome.h"

namespace history {

bool parseHistoryUrl(const QString& url, HistoryLocation& out, QString& error) {
  // Cleared first, so a refused URL leaves Kind::None and no parts of an earlier location.
  out = {};
  if (url.startsWith(QLatin1String("sqlite:"))) {
    out.kind = HistoryLocation::Kind::Sqlite;
    out.path = url.mid(7);
    return true;
  }
  if (url.startsWith(QLatin1String("postgresql://")) ||
      url.startsWith(QLatin1String("postgres://"))) {
    out.kind = HistoryLocation::Kind::Postgres;
    const qsizetype q = url.indexOf(u'?');
    // Without a question mark q is -1, and left(-1) returns the whole text.
    out.connection = url.left(q);
    QStringList kept;
    for (const QString& p :
         q < 0 ? QStringList() : url.mid(q + 1).split(u'&', Qt::SkipEmptyParts)) {
      // Everything after the first equals sign is the value, so it may contain more of them. From
      // site=A%20B&sslmode=require the site becomes "A B", while sslmode=require goes back on the
      // connection still encoded, for libpq to decode.
      const QString value = QUrl::fromPercentEncoding(p.section(u'=', 1).toUtf8());
      if (p.startsWith(QLatin1String("site=")))
        out.site = value;
      else if (p.startsWith(QLatin1String("station=")))
        out.station = value;
      else
        kept.push_back(p);
    }
    if (!kept.isEmpty()) out.connection += u'?' + kept.join(u'&');
    return true;
  }
  error =
      QStringLiteral("--history needs sqlite:PATH or postgresql://user@host:port/db, not ") + url;
  return false;
}

QString defaultSqlitePath(const QString& projectFile) {
  // Only the last suffix is cut: plant.v2.prj gives plant.v2.
  const QString name = QFileInfo(projectFile).completeBaseName();
  return platform::stendorHome() + QStringLiteral("history/") +
         (name.isEmpty() ? QStringLiteral("untitled") : name) + QStringLiteral(".sqlite");
}

bool sameStore(const HistoryLocation& a, const HistoryLocation& b, const QString& projectFile) {
  using Kind = HistoryLocation::Kind;
  if (a.kind != b.kind) return false;
  if (a.kind == Kind::Sqlite) {
    auto file = [&projectFile](const HistoryLocation& l) {
      const QFileInfo info(l.path.isEmpty() ? defaultSqlitePath(projectFile) : l.path);
      const QString canonical = info.canonicalFilePath();
      // The canonical path resolves links and "..", but it is empty for a file that does not exist
      // yet; the absolute path then stands in.
      return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    };
    return file(a) == file(b);
  }
  auto site = [&projectFile](const HistoryLocation& l) {
    return l.site.isEmpty() ? QFileInfo(projectFile).completeBaseName() : l.site;
  };
  // The station is left out on purpose of the comparison's meaning: stations of one site share its
  // tables. Two locations of Kind::None are not the same store.
  return a.kind == Kind::Postgres && a.connection == b.connection && site(a) == site(b);
}

std::unique_ptr<HistoryStore> makeHistoryStore(const HistoryLocation& location,
                                               const QString& projectFile) {
  switch (location.kind) {
    case HistoryLocation::Kind::Sqlite:
      return std::make_unique<SqliteStore>(location.path.isEmpty() ? defaultSqlitePath(projectFile)
                                                                   : location.path);
    case HistoryLocation::Kind::Postgres: {
      const QString site =
          !location.site.isEmpty() ? location.site : QFileInfo(projectFile).completeBaseName();
      // The site names the tables, so without one there is no store. Callers get null here as for
      // Kind::None and have to check for it.
      if (site.isEmpty()) return nullptr;
      return std::make_unique<PostgresStore>(
          location.connection, site,
          location.station.isEmpty() ? QSysInfo::machineHostName() : location.station);
    }
    case HistoryLocation::Kind::None:
      break;
  }
  return nullptr;
}

}  // namespace history
