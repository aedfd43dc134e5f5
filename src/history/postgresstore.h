#pragma once
// The PostgreSQL store, through libpq: many stations write one server. Each site (a project) has
// a table of its own, "history_<site>", and every row names the station that recorded it. A batch
// goes in with COPY inside one transaction; a lost connection fails the batch (the recorder keeps
// it and tries again) and is reconnected at the next write.
//
//   history_<site>(seq BIGSERIAL, time_ms BIGINT NOT NULL, station TEXT NOT NULL,
//                  guid TEXT NOT NULL, caption TEXT NOT NULL, contact INTEGER NOT NULL,
//                  contact_name TEXT NOT NULL, kind CHAR(1) NOT NULL,  -- f, i or t
//                  number DOUBLE PRECISION, integer BIGINT, text TEXT)
//   index history_<site>_time (time_ms, seq)
//
//   alarms_<site>(seq BIGSERIAL, time_ms BIGINT NOT NULL, station TEXT NOT NULL,
//                 guid TEXT NOT NULL, caption TEXT NOT NULL, contact INTEGER NOT NULL,
//                 level TEXT NOT NULL, state_from TEXT NOT NULL, state_to TEXT NOT NULL,
//                 priority INTEGER NOT NULL, message TEXT NOT NULL, value DOUBLE PRECISION,
//                 "user" TEXT NOT NULL)
//   index alarms_<site>_time (time_ms, seq)

#include <QString>

#include "history/historystore.h"

struct pg_conn;

namespace history {

class PostgresStore final : public HistoryStore {
 public:
  // `connection`: a libpq connection URI without our own parameters.
  PostgresStore(QString connection, QString site, QString station);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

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

 private:
  bool connect(QString& error);
  bool nameTable(QString& error);
  bool command(const QByteArray& sql, QString& error);
  // Ends the transaction: committed when `ok`, else (or when the commit fails) rolled back.
  bool commitOrRollBack(bool ok, QString& error);
  QString failure(const char* what) const;

  QString m_connection, m_site, m_station;
  QByteArray m_table, m_index;  // quoted names
  QByteArray m_alarmTable, m_alarmIndex;
  pg_conn* m_db = nullptr;
};

}  // namespace history
