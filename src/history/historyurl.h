#pragma once
// The stores a --history URL names: "sqlite:PATH" (an empty PATH: the project's default file) or
// "postgresql://user@host:port/db" (libpq's URI, also "postgres://"), where two parameters of
// our own may follow: site=NAME (the table's site; by default the project's name) and
// station=NAME (by default this machine's host name).

#include <QString>
#include <memory>

#include "history/historystore.h"

namespace history {

struct HistoryLocation {
  enum class Kind { None, Sqlite, Postgres } kind = Kind::None;
  QString path;        // sqlite: the database file; empty for the default
  QString connection;  // postgres: the URI libpq is given, without site and station
  QString site, station;
};

// False with `error` set for a URL of no known kind.
bool parseHistoryUrl(const QString& url, HistoryLocation& out, QString& error);

// STENDOR_HOME/history/<project>.sqlite, <project> being the project file's base name.
QString defaultSqlitePath(const QString& projectFile);

// Whether two locations name one store (the same database file, or the same server, database
// and site), a default path and site being the project's.
bool sameStore(const HistoryLocation& a, const HistoryLocation& b, const QString& projectFile);

// False with `error` set for a connection URI libpq cannot read (nothing is connected).
bool checkPostgresConnection(const QString& connection, QString& error);

// The store of `location` (not yet opened); a default path needs `projectFile`.
std::unique_ptr<HistoryStore> makeHistoryStore(const HistoryLocation& location,
                                               const QString& projectFile);

}  // namespace history
