#pragma once
// The SQLite store, through the sqlite3 C API: the writer's hot loop binds prepared statements
// with no per-row allocation, and WAL and the synchronous level are ours to set (QtSql's driver
// would add a QVariant per bound value and a plugin the program would have to ship).
//
// Schema (user_version 1):
//   sources(id INTEGER PRIMARY KEY, guid TEXT, caption TEXT, contact INTEGER, contact_name TEXT,
//           UNIQUE(guid, caption, contact, contact_name))
//   samples(time_ms INTEGER NOT NULL, source INTEGER NOT NULL, value)  -- value untyped: REAL,
//           INTEGER or TEXT as it arrived; indexes samples_time(time_ms),
//           samples_source_time(source, time_ms)

#include <QHash>
#include <QString>

#include "history/historystore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace history {

class SqliteStore final : public HistoryStore {
 public:
  explicit SqliteStore(QString path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool open(QString& error) override;
  bool openForReading(QString& error) override;
  bool write(const std::vector<HistoryValue>& values, QString& error) override;
  bool read(const HistoryQuery& query, const std::function<bool(const HistoryValue&)>& row,
            QString& error) override;
  bool readContacts(const HistoryQuery& query,
                    const std::function<void(const QString& guid, int contact)>& found,
                    QString& error) override;
  bool removeBefore(std::int64_t beforeMs, int batchRows, std::int64_t& removed,
                    QString& error) override;
  bool writeAlarmEvents(const std::vector<AlarmEventRow>& rows, QString& error) override;
  bool readAlarmEvents(const HistoryQuery& query,
                       const std::function<bool(const AlarmEventRow&)>& row,
                       QString& error) override;

  const QString& path() const { return m_path; }

 private:
  enum class Schema { Unreadable, Empty, Ours, Foreign };
  bool connect(int flags, QString& error);
  Schema schema(QString& error);
  bool exec(const char* sql, QString& error);
  bool prepare(const char* sql, sqlite3_stmt*& statement, QString& error);
  QString failure(const char* what) const;
  // False with `error` set when the database is not open.
  bool isOpen(QString& error) const;
  // Ends the transaction: committed when `ok`, else (or when the commit fails) rolled back.
  bool commitOrRollBack(bool ok, QString& error);
  // Steps `statement` through its rows, calling `row` (false: stop early) for each.
  template <class Row>
  bool readRows(sqlite3_stmt* statement, QString& error, Row&& row);
  // The source row of a value, made within the current transaction when it is new.
  bool sourceId(const HistoryValue& value, std::int64_t& id, QString& error);
  void close();

  QString m_path;
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_insertSample = nullptr;
  sqlite3_stmt* m_findSource = nullptr;
  sqlite3_stmt* m_insertSource = nullptr;
  // guid, caption, contact and name joined by '\x1f' → source id; valid only for committed rows.
  QHash<QString, std::int64_t> m_sources;
};

}  // namespace history
