/*
 * Keeps history values in one SQLite file, split into sources (who a value belongs to) and samples
 * (time, source id, value), with alarm events in a table of their own. open() creates or extends
 * the schema and prepares the statements that write() and sourceId() reuse; openForReading() only
 * checks the schema. Writes run in one transaction per call and end in commitOrRollBack(), while
 * reads stream rows to a callback through readRows(). m_sources caches source ids and must match
 * what is committed, so it is emptied whenever a write is rolled back or the database is closed.
 */
#include "history/sqlitestore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

namespace history {

namespace {

// Joins the same four fields that the UNIQUE constraint of sources covers. The separator keeps
// neighbours apart: without it, "ab" with "c" and "a" with "bc" would give one key.
QString keyOf(const HistoryValue& v) {
  return v.guid + QChar(0x1f) + v.caption + QChar(0x1f) + QString::number(v.contact) + QChar(0x1f) +
         v.contactName;
}

void bindText(sqlite3_stmt* s, int column, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes; utf8 is gone when this function returns, before
  // the statement is stepped.
  sqlite3_bind_text(s, column, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* s, int column) {
  // The text is fetched before its length: sqlite3_column_text may convert the value, and
  // sqlite3_column_bytes then counts the UTF-8 bytes.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return QString::fromUtf8(text, sqlite3_column_bytes(s, column));
}

// ?1 and ?2 the query's time range, ?3 its caption when it names one (else NULL).
void bindQuery(sqlite3_stmt* s, const HistoryQuery& query) {
  sqlite3_bind_int64(s, 1, query.fromMs);
  sqlite3_bind_int64(s, 2, query.toMs);
  if (!query.caption.isEmpty()) bindText(s, 3, query.caption);
}

// Finalizes a statement on every way out of a scope. One that was not prepared is null, which
// sqlite3_finalize ignores.
struct Finalizer {
  sqlite3_stmt* s = nullptr;
  ~Finalizer() { sqlite3_finalize(s); }
};

}  // namespace

SqliteStore::SqliteStore(QString path) : m_path(std::move(path)) {}

SqliteStore::~SqliteStore() {
  close();
}

void SqliteStore::close() {
  // Statements go first, because sqlite3_close refuses a connection that still has some. The
  // pointers are nulled so that a second close() does nothing, and the cached ids go because the
  // next open may find another file.
  sqlite3_finalize(m_insertSample);
  sqlite3_finalize(m_findSource);
  sqlite3_finalize(m_insertSource);
  m_insertSample = m_findSource = m_insertSource = nullptr;
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
  m_sources.clear();
}

// Reads the message of the latest SQLite call on m_db, so it must come before a rollback or
// close() replaces it. The three-argument arg() fills all places in one pass, so a "%1" inside the
// path is not taken for a marker.
QString SqliteStore::failure(const char* what) const {
  return QStringLiteral("history %1: %2 (%3)")
      .arg(m_path, QString::fromUtf8(what),
           QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"));
}

bool SqliteStore::exec(const char* sql, QString& error) {
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  error = failure("cannot change the database");
  return false;
}

bool SqliteStore::prepare(const char* sql, sqlite3_stmt*& statement, QString& error) {
  if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK) return true;
  error = failure("cannot read the database");
  return false;
}

bool SqliteStore::isOpen(QString& error) const {
  if (m_db) return true;
  error = QStringLiteral("history %1: the database is not open").arg(m_path);
  return false;
}

// A COMMIT that fails, for example because the database is busy, can leave the transaction open,
// and the next BEGIN would then fail; hence the rollback in that case too. Its own error is thrown
// away so that the caller sees the first one.
bool SqliteStore::commitOrRollBack(bool ok, QString& error) {
  if (ok && exec("COMMIT", error)) return true;
  QString ignored;
  exec("ROLLBACK", ignored);
  return false;
}

template <class Row>
bool SqliteStore::readRows(sqlite3_stmt* statement, QString& error, Row&& row) {
  for (;;) {
    const int step = sqlite3_step(statement);
    if (step == SQLITE_DONE) return true;
    if (step != SQLITE_ROW) {
      error = failure("cannot read the database");
      return false;
    }
    if (!row()) return true;
  }
}

bool SqliteStore::connect(int flags, QString& error) {
  // Lets a store be opened again: the old connection and its statements are released first.
  close();
  const QByteArray file = QFile::encodeName(m_path);
  // No shared cache, no URI names: the path is a file name and nothing else.
  if (sqlite3_open_v2(file.constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    error = failure("cannot open the database");
    close();
    return false;
  }
  // A reader (an export during a run) waits a while for the writer instead of failing at once.
  sqlite3_busy_timeout(m_db, 5000);
  return true;
}

// Sorts a file by its user_version and its number of schema entries. A new file has version 0 and
// no entries and is Empty; version 0 with 3 entries, or version 2, is Foreign. Empty leaves
// `error` untouched, which openForReading() relies on.
SqliteStore::Schema SqliteStore::schema(QString& error) {
  Finalizer version, tables;
  if (!prepare("PRAGMA user_version", version.s, error) ||
      !prepare("SELECT count(*) FROM sqlite_master", tables.s, error))
    return Schema::Unreadable;
  if (sqlite3_step(version.s) != SQLITE_ROW || sqlite3_step(tables.s) != SQLITE_ROW) {
    error = failure("cannot read the database");
    return Schema::Unreadable;
  }
  const int v = sqlite3_column_int(version.s, 0);
  if (v == 1) return Schema::Ours;
  if (v == 0 && sqlite3_column_int(tables.s, 0) == 0) return Schema::Empty;
  // Another program's database, or a later schema of ours: neither is changed.
  error = QStringLiteral("history %1: not a history database of this version").arg(m_path);
  return Schema::Foreign;
}

bool SqliteStore::open(QString& error) {
  const QString folder = QFileInfo(m_path).absolutePath();
  // SQLITE_OPEN_CREATE makes the file but not the folders above it.
  if (!QDir().mkpath(folder)) {
    error = QStringLiteral("history %1: cannot make the folder %2").arg(m_path, folder);
    return false;
  }
  if (!connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
  // The chain below stops at its first failure, and a Foreign or Unreadable file fails before
  // anything is changed. The CREATE statements also run on a database that is already ours: IF NOT
  // EXISTS passes over what is there and adds what an older one lacks. The three statements are
  // prepared last, since preparing needs the tables to exist.
  const Schema found = schema(error);
  // WAL with synchronous=NORMAL: a killed program loses at most the transaction it was in, and
  // a commit costs no fsync of its own.
  const bool ok =
      (found == Schema::Ours || found == Schema::Empty) && exec("PRAGMA journal_mode=WAL", error) &&
      exec("PRAGMA synchronous=NORMAL", error) &&
      exec(
          "CREATE TABLE IF NOT EXISTS sources(id INTEGER PRIMARY KEY, guid TEXT NOT NULL,"
          " caption TEXT NOT NULL, contact INTEGER NOT NULL, contact_name TEXT NOT NULL,"
          " UNIQUE(guid, caption, contact, contact_name));"
          "CREATE TABLE IF NOT EXISTS samples(time_ms INTEGER NOT NULL,"
          " source INTEGER NOT NULL REFERENCES sources(id), value);"
          "CREATE INDEX IF NOT EXISTS samples_time ON samples(time_ms);"
          // One component's values over a day (a trend) without reading everyone else's.
          "CREATE INDEX IF NOT EXISTS samples_source_time ON samples(source, time_ms);"
          // Added to version 1: a program that does not know it passes it over.
          "CREATE TABLE IF NOT EXISTS alarm_events(time_ms INTEGER NOT NULL, guid TEXT NOT NULL,"
          " caption TEXT NOT NULL, contact INTEGER NOT NULL, level TEXT NOT NULL,"
          " state_from TEXT NOT NULL, state_to TEXT NOT NULL, priority INTEGER NOT NULL,"
          " message TEXT NOT NULL, value REAL, user TEXT NOT NULL);"
          "CREATE INDEX IF NOT EXISTS alarm_events_time ON alarm_events(time_ms);"
          "PRAGMA user_version=1;",
          error) &&
      prepare("INSERT INTO samples(time_ms, source, value) VALUES(?, ?, ?)", m_insertSample,
              error) &&
      prepare("SELECT id FROM sources WHERE guid=? AND caption=? AND contact=? AND contact_name=?",
              m_findSource, error) &&
      prepare("INSERT INTO sources(guid, caption, contact, contact_name) VALUES(?, ?, ?, ?)",
              m_insertSource, error);
  // isOpen() looks at m_db alone, so a store that is only partly set up must not keep its
  // connection.
  if (!ok) close();
  return ok;
}

bool SqliteStore::openForReading(QString& error) {
  // Without SQLITE_OPEN_CREATE a missing file is an error and no empty one is left behind. The
  // insert statements are not prepared here, so write() needs a store opened with open().
  if (!connect(SQLITE_OPEN_READONLY, error)) return false;
  if (schema(error) == Schema::Ours) return true;
  if (error.isEmpty()) error = QStringLiteral("history %1: not a history database").arg(m_path);
  close();
  return false;
}

// Finds the id of the value's source in the cache, then in the table, and inserts a new row only
// when both lack it. It runs inside the transaction of write(), so a new source and its first
// sample are committed together.
bool SqliteStore::sourceId(const HistoryValue& v, std::int64_t& id, QString& error) {
  const QString key = keyOf(v);
  const auto known = m_sources.constFind(key);
  if (known != m_sources.constEnd()) {
    id = *known;
    return true;
  }
  // Both statements take the same four parameters in the same order, so one loop binds them. The
  // reset comes first because SQLite refuses to bind to a statement that is still being stepped.
  for (sqlite3_stmt* s : {m_findSource, m_insertSource}) {
    sqlite3_reset(s);
    bindText(s, 1, v.guid);
    bindText(s, 2, v.caption);
    sqlite3_bind_int(s, 3, v.contact);
    bindText(s, 4, v.contactName);
  }
  const int found = sqlite3_step(m_findSource);
  if (found == SQLITE_ROW) {
    id = sqlite3_column_int64(m_findSource, 0);
  } else if (found == SQLITE_DONE && sqlite3_step(m_insertSource) == SQLITE_DONE) {
    id = sqlite3_last_insert_rowid(m_db);
  } else {
    error = failure("cannot write the database");
    return false;
  }
  // Left on its row, the SELECT would keep a read open beyond the COMMIT.
  sqlite3_reset(m_findSource);
  sqlite3_reset(m_insertSource);
  m_sources.insert(key, id);
  return true;
}

// Stores all values or none, so a caller may repeat a failed batch without making duplicates.
bool SqliteStore::write(const std::vector<HistoryValue>& values, QString& error) {
  if (!isOpen(error)) return false;
  if (!exec("BEGIN", error)) return false;
  bool ok = true;
  for (const HistoryValue& v : values) {
    std::int64_t source = 0;
    if (!sourceId(v, source, error)) {
      ok = false;
      break;
    }
    sqlite3_stmt* s = m_insertSample;
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, v.timeMs);
    sqlite3_bind_int64(s, 2, source);
    // The value column has no declared type, so SQLite keeps each value in the class it was bound
    // with: 3 stays INTEGER, 3.0 stays REAL and "3" stays TEXT. read() gets the kind back from
    // that class.
    switch (v.kind) {
      case ValueKind::Float:
        sqlite3_bind_double(s, 3, v.number);
        break;
      case ValueKind::Int:
        sqlite3_bind_int64(s, 3, v.integer);
        break;
      case ValueKind::Text:
        bindText(s, 3, v.text);
        break;
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
      error = failure("cannot write the database");
      ok = false;
      break;
    }
  }
  sqlite3_reset(m_insertSample);
  // If the cache outlived a rollback, later samples would be stored under ids whose rows do not
  // exist, or that SQLite has since given to another source.
  if (commitOrRollBack(ok, error)) return true;
  // Sources made in the rolled-back transaction are gone again.
  m_sources.clear();
  return false;
}

// The range includes fromMs and excludes toMs, so a value at 2000 belongs to 2000..3000 and not to
// 1000..2000. Values of the same time come in rowid order.
bool SqliteStore::read(const HistoryQuery& query,
                       const std::function<bool(const HistoryValue&)>& row, QString& error) {
  if (!isOpen(error)) return false;
  // The sources once each: the rows name theirs by id, so a row makes no strings of its own.
  QHash<std::int64_t, HistoryValue> sources;
  {
    Finalizer all;
    if (!prepare("SELECT id, caption, guid, contact, contact_name FROM sources", all.s, error))
      return false;
    const bool read = readRows(all.s, error, [&] {
      HistoryValue& source = sources[sqlite3_column_int64(all.s, 0)];
      source.caption = columnText(all.s, 1);
      source.guid = columnText(all.s, 2);
      source.contact = sqlite3_column_int(all.s, 3);
      source.contactName = columnText(all.s, 4);
      return true;
    });
    if (!read) return false;
  }
  Finalizer f;
  const char* sql = query.caption.isEmpty()
                        ? "SELECT time_ms, source, value FROM samples"
                          " WHERE time_ms >= ?1 AND time_ms < ?2 ORDER BY time_ms, rowid"
                        : "SELECT time_ms, source, value FROM samples"
                          " WHERE source IN (SELECT id FROM sources WHERE caption = ?3)"
                          " AND time_ms >= ?1 AND time_ms < ?2 ORDER BY time_ms, rowid";
  if (!prepare(sql, f.s, error)) return false;
  bindQuery(f.s, query);
  // One object serves all rows, and its source fields are refilled only when the id changes; -1
  // makes the first row do so. Of number, integer and text, just the one that v.kind names belongs
  // to the current row, as the others may hold an earlier row's value.
  HistoryValue v;
  std::int64_t current = -1;
  return readRows(f.s, error, [&] {
    const std::int64_t source = sqlite3_column_int64(f.s, 1);
    if (source != current) {
      const HistoryValue known = sources.value(source);  // a row without its source: blank
      v.caption = known.caption, v.guid = known.guid, v.contact = known.contact;
      v.contactName = known.contactName;
      current = source;
    }
    v.timeMs = sqlite3_column_int64(f.s, 0);
    switch (sqlite3_column_type(f.s, 2)) {
      case SQLITE_INTEGER:
        v.kind = ValueKind::Int, v.integer = sqlite3_column_int64(f.s, 2);
        break;
      case SQLITE_FLOAT:
        v.kind = ValueKind::Float, v.number = sqlite3_column_double(f.s, 2);
        break;
      default:
        v.kind = ValueKind::Text, v.text = columnText(f.s, 2);
        break;
    }
    return row(v);
  });
}

bool SqliteStore::readContacts(const HistoryQuery& query,
                               const std::function<void(const QString&, int)>& found,
                               QString& error) {
  if (!isOpen(error)) return false;
  // Per source through its (source, time) index: the samples themselves are not read.
  Finalizer f;
  // EXISTS stops at the first sample in the range. GROUP BY merges sources that differ only in
  // caption or contact name, so each pair of GUID and contact is reported once.
  const char* sql = query.caption.isEmpty()
                        ? "SELECT guid, contact FROM sources s WHERE EXISTS (SELECT 1 FROM samples"
                          " WHERE source = s.id AND time_ms >= ?1 AND time_ms < ?2)"
                          " GROUP BY guid, contact"
                        : "SELECT guid, contact FROM sources s WHERE caption = ?3 AND EXISTS"
                          " (SELECT 1 FROM samples WHERE source = s.id AND time_ms >= ?1"
                          " AND time_ms < ?2) GROUP BY guid, contact";
  if (!prepare(sql, f.s, error)) return false;
  bindQuery(f.s, query);
  return readRows(f.s, error, [&] {
    found(columnText(f.s, 0), sqlite3_column_int(f.s, 1));
    return true;
  });
}

// Deletes the oldest samples first. Each step is a transaction of its own, so other connections
// get a turn between batches, and `removed` still counts the finished batches when a later one
// fails. Rows of sources stay, which keeps the cached ids valid.
bool SqliteStore::removeBefore(std::int64_t beforeMs, int batchRows, std::int64_t& removed,
                               QString& error) {
  removed = 0;
  if (!isOpen(error)) return false;
  Finalizer f;
  if (!prepare("DELETE FROM samples WHERE rowid IN"
               " (SELECT rowid FROM samples WHERE time_ms < ?1 ORDER BY time_ms LIMIT ?2)",
               f.s, error))
    return false;
  for (;;) {
    sqlite3_reset(f.s);
    sqlite3_bind_int64(f.s, 1, beforeMs);
    sqlite3_bind_int(f.s, 2, batchRows > 0 ? batchRows : 1);
    if (sqlite3_step(f.s) != SQLITE_DONE) {
      error = failure("cannot remove old values");
      return false;
    }
    const int gone = sqlite3_changes(m_db);
    removed += gone;
    // A batch that is not full was the last: 25,000 old rows at 10,000 a batch go as 10,000,
    // 10,000 and 5,000. With exactly 20,000, a third pass removes 0 and ends the loop.
    if (gone < batchRows) return true;
  }
}

bool SqliteStore::writeAlarmEvents(const std::vector<AlarmEventRow>& rows, QString& error) {
  if (!isOpen(error)) return false;
  Finalizer f;
  // Prepared before BEGIN, so a failure here leaves no transaction open. Each event carries its
  // own GUID and caption and needs no row in sources.
  if (!prepare("INSERT INTO alarm_events(time_ms, guid, caption, contact, level, state_from,"
               " state_to, priority, message, value, user) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               f.s, error) ||
      !exec("BEGIN", error))
    return false;
  bool ok = true;
  for (const AlarmEventRow& r : rows) {
    sqlite3_reset(f.s);
    sqlite3_bind_int64(f.s, 1, r.timeMs);
    bindText(f.s, 2, r.guid);
    bindText(f.s, 3, r.caption);
    sqlite3_bind_int(f.s, 4, r.contact);
    bindText(f.s, 5, r.level);
    bindText(f.s, 6, r.from);
    bindText(f.s, 7, r.to);
    sqlite3_bind_int(f.s, 8, r.priority);
    bindText(f.s, 9, r.message);
    sqlite3_bind_double(f.s, 10, r.value);  // NaN is stored as NULL
    bindText(f.s, 11, r.user);
    if (sqlite3_step(f.s) != SQLITE_DONE) {
      error = failure("cannot write the database");
      ok = false;
      break;
    }
  }
  return commitOrRollBack(ok, error);
}

bool SqliteStore::readAlarmEvents(const HistoryQuery& query,
                                  const std::function<bool(const AlarmEventRow&)>& row,
                                  QString& error) {
  if (!isOpen(error)) return false;
  {
    // A history written before alarm events were kept: none to read.
    Finalizer table;
    // open() creates this table but openForReading() changes nothing, so it can be absent here,
    // and the SELECT below would then fail to prepare.
    if (!prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='alarm_events'",
                 table.s, error))
      return false;
    if (sqlite3_step(table.s) != SQLITE_ROW) {
      error = failure("cannot read the database");
      return false;
    }
    if (sqlite3_column_int(table.s, 0) == 0) return true;
  }
  Finalizer f;
  // One statement serves both cases: bindQuery() leaves ?3 unbound for an empty caption, an
  // unbound parameter is NULL, and the caption test then passes for every row.
  const char* sql =
      "SELECT time_ms, guid, caption, contact, level, state_from, state_to, priority, message,"
      " value, user FROM alarm_events WHERE time_ms >= ?1 AND time_ms < ?2"
      " AND (?3 IS NULL OR caption = ?3) ORDER BY time_ms, rowid";
  if (!prepare(sql, f.s, error)) return false;
  bindQuery(f.s, query);
  AlarmEventRow r;
  return readRows(f.s, error, [&] {
    r.timeMs = sqlite3_column_int64(f.s, 0);
    r.guid = columnText(f.s, 1);
    r.caption = columnText(f.s, 2);
    r.contact = sqlite3_column_int(f.s, 3);
    r.level = columnText(f.s, 4);
    r.from = columnText(f.s, 5);
    r.to = columnText(f.s, 6);
    r.priority = sqlite3_column_int(f.s, 7);
    r.message = columnText(f.s, 8);
    // sqlite3_column_double turns NULL into 0.0, which would look like a measured zero; the test
    // brings back the NaN that was written.
    r.value = sqlite3_column_type(f.s, 9) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                         : sqlite3_column_double(f.s, 9);
    r.user = columnText(f.s, 10);
    return row(r);
  });
}

}  // namespace history
