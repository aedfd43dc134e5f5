/*
 * Keeps the history in PostgreSQL through libpq, with one table per site for values and one for
 * alarm transitions. Each operation of the store first calls connect(), which reuses a working
 * connection or makes a new one, so the store can go on after the server was away. The quoted
 * table names are set by nameTable(), so open() or openForReading() has to succeed before anything
 * else is called. Values go in by COPY and come back row by row; alarm events use INSERT and come
 * back as one result. Both writes run in a transaction that commitOrRollBack() ends.
 */
#include "history/postgresstore.h"

#include <libpq-fe.h>

#include <cmath>
#include <limits>

#include "history/historyurl.h"

namespace history {

namespace {

// Owns one libpq result and clears it at the end of the scope, on early returns too. Copying is
// deleted because two owners would clear the same result twice. PQclear accepts null.
struct Result {
  PGresult* r = nullptr;
  explicit Result(PGresult* result) : r(result) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ExecStatusType status() const { return PQresultStatus(r); }
};

// One field of COPY's text format: backslash, tab and line breaks escaped.
void appendCopyText(QByteArray& line, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // Going byte by byte is correct for UTF-8: the bytes of a multi-byte character are all 0x80 or
  // above, so none can look like a backslash or a tab. A text of \N goes out as \\N and is not
  // taken for COPY's NULL mark.
  for (char c : utf8) {
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      default:
        line += c;
    }
  }
}

// $1 and $2 a query's time range, $3 its caption when it names one.
struct QueryParams {
  explicit QueryParams(const HistoryQuery& query)
      : from(QByteArray::number(static_cast<qint64>(query.fromMs))),
        to(QByteArray::number(static_cast<qint64>(query.toMs))),
        caption(query.caption.toUtf8()),
        count(query.caption.isEmpty() ? 2 : 3) {}
  QueryParams(const QueryParams&) = delete;
  QueryParams& operator=(const QueryParams&) = delete;
  // The condition on a table's time_ms and caption that these fill in.
  QByteArray where() const {
    // The end is exclusive, so the ranges 0 to 1000 and 1000 to 2000 share no row. The server
    // refuses more parameters than the statement names, so $3 may appear only when count is 3.
    return QByteArray(" WHERE time_ms >= $1 AND time_ms < $2") +
           (count == 3 ? " AND caption = $3" : "");
  }

  const QByteArray from, to, caption;
  const int count;
  // These point into the three arrays above. Members are initialised in the order of declaration,
  // so the arrays must stay in front; a copy would point into the other object's buffers, hence
  // the deleted copying.
  const char* const values[3] = {from.constData(), to.constData(), caption.constData()};
};

QString fieldText(PGresult* r, int row, int column) {
  return QString::fromUtf8(PQgetvalue(r, row, column), PQgetlength(r, row, column));
}

}  // namespace

bool checkPostgresConnection(const QString& connection, QString& error) {
  char* why = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.toUtf8().constData(), &why);
  if (options) {
    PQconninfoFree(options);
    return true;
  }
  // libpq gives no message when memory ran out. Line breaks become spaces so that the error stays
  // on one line.
  QString reason = why ? QString::fromUtf8(why).trimmed() : QStringLiteral("out of memory");
  reason.replace(u'\n', u' ');
  PQfreemem(why);
  error = QStringLiteral("history: %1 is no connection URI (%2)").arg(connection, reason);
  return false;
}

PostgresStore::PostgresStore(QString connection, QString site, QString station)
    : m_connection(std::move(connection)), m_site(std::move(site)), m_station(std::move(station)) {}

PostgresStore::~PostgresStore() {
  if (m_db) PQfinish(m_db);
}

QString PostgresStore::failure(const char* what) const {
  // libpq keeps only the message of its latest operation on the connection, so failure() has to be
  // called before the next one.
  QString reason = m_db ? QString::fromUtf8(PQerrorMessage(m_db)).trimmed() : QString();
  reason.replace(u'\n', u' ');
  return QStringLiteral("history %1: %2 (%3)").arg(m_site, QString::fromUtf8(what), reason);
}

bool PostgresStore::connect(QString& error) {
  if (m_db && PQstatus(m_db) == CONNECTION_OK) return true;
  // A connection that failed or broke still has to be released before m_db is overwritten. After a
  // failed attempt m_db stays set, because failure() reads the reason from it; the next attempt or
  // the destructor releases it.
  if (m_db) PQfinish(m_db);
  // A server that does not answer costs the writer's thread at most this long per attempt.
  const QByteArray uri = m_connection.toUtf8();
  const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
  const char* values[] = {uri.constData(), "5", "Stendor history", nullptr};
  // The final 1 lets libpq expand the dbname entry as a full connection URI. Later entries win
  // over what the URI says, so the 5 seconds hold even if it names another connect_timeout.
  m_db = PQconnectdbParams(keys, values, 1);
  if (PQstatus(m_db) == CONNECTION_OK) return true;
  error = failure("cannot reach the server");
  return false;
}

bool PostgresStore::command(const QByteArray& sql, QString& error) {
  const Result r(PQexec(m_db, sql.constData()));
  if (r.status() == PGRES_COMMAND_OK || r.status() == PGRES_TUPLES_OK) return true;
  error = failure("the server refused a command");
  return false;
}

// Ends the transaction begun by a write: COMMIT when all went well, otherwise or when that fails
// ROLLBACK. The rollback's own error is dropped so that `error` keeps the first cause. On a lost
// connection nothing is sent, as the server ends the open transaction by itself.
bool PostgresStore::commitOrRollBack(bool ok, QString& error) {
  if (ok && command("COMMIT", error)) return true;
  QString ignored;
  if (PQstatus(m_db) == CONNECTION_OK) command("ROLLBACK", ignored);
  return false;
}

bool PostgresStore::nameTable(QString& error) {
  auto names = [this](const char* prefix, QByteArray& table, QByteArray& tableIndex) {
    // Site "Plant 1" gives the names "history_Plant 1" and "history_Plant 1_time". Quoting keeps
    // capitals and spaces and lets no character of the site end the name early.
    const QByteArray name = (QString::fromLatin1(prefix) + m_site).toUtf8();
    char* quoted = PQescapeIdentifier(m_db, name.constData(), static_cast<size_t>(name.size()));
    // The 5 is the length of "_time" and must change with it.
    char* index = PQescapeIdentifier(m_db, (name + "_time").constData(),
                                     static_cast<size_t>(name.size() + 5));
    const bool ok = quoted && index;
    // The assignments copy the text into the byte arrays, so libpq's buffers can be freed right
    // after.
    if (ok) table = quoted, tableIndex = index;
    PQfreemem(quoted);
    PQfreemem(index);
    return ok;
  };
  if (names("history_", m_table, m_index) && names("alarms_", m_alarmTable, m_alarmIndex))
    return true;
  error = failure("cannot name the site's table");
  return false;
}

bool PostgresStore::openForReading(QString& error) {
  return connect(error) && nameTable(error);
}

bool PostgresStore::open(QString& error) {
  if (!connect(error) || !nameTable(error)) return false;
  // PQexec runs statements sent in one string as a single transaction, so a failure among them
  // leaves no half-made set of tables. The SET silences the notices that IF NOT EXISTS gives for
  // tables already there. seq numbers rows as they are inserted and settles the order within one
  // millisecond; the indexes match the ORDER BY of the reads. The column user is quoted because
  // the word is reserved in SQL.
  return command(
      "SET client_min_messages = warning;"
      "CREATE TABLE IF NOT EXISTS " +
          m_table +
          " (seq BIGSERIAL, time_ms BIGINT NOT NULL, station TEXT NOT NULL,"
          " guid TEXT NOT NULL, caption TEXT NOT NULL, contact INTEGER NOT NULL,"
          " contact_name TEXT NOT NULL, kind CHAR(1) NOT NULL,"
          " number DOUBLE PRECISION, integer BIGINT, text TEXT);"
          "CREATE INDEX IF NOT EXISTS " +
          m_index + " ON " + m_table + " (time_ms, seq);" + "CREATE TABLE IF NOT EXISTS " +
          m_alarmTable +
          " (seq BIGSERIAL, time_ms BIGINT NOT NULL, station TEXT NOT NULL,"
          " guid TEXT NOT NULL, caption TEXT NOT NULL, contact INTEGER NOT NULL,"
          " level TEXT NOT NULL, state_from TEXT NOT NULL, state_to TEXT NOT NULL,"
          " priority INTEGER NOT NULL, message TEXT NOT NULL, value DOUBLE PRECISION,"
          " \"user\" TEXT NOT NULL);"
          "CREATE INDEX IF NOT EXISTS " +
          m_alarmIndex + " ON " + m_alarmTable + " (time_ms, seq)",
      error);
}

bool PostgresStore::write(const std::vector<HistoryValue>& values, QString& error) {
  if (!connect(error)) return false;
  if (!command("BEGIN", error)) return false;
  bool ok = false;
  {
    const Result copy(PQexec(m_db, ("COPY " + m_table +
                                    " (time_ms, station, guid, caption, contact, contact_name,"
                                    " kind, number, integer, text) FROM STDIN")
                                       .constData()));
    // This status means the server now waits for data. With any other the COPY was refused and no
    // rows may be sent.
    ok = copy.status() == PGRES_COPY_IN;
  }
  if (ok) {
    QByteArray chunk;
    QByteArray station;
    // Escaped once, since the station is the same in each row of the batch.
    appendCopyText(station, m_station);
    for (const HistoryValue& v : values) {
      chunk += QByteArray::number(static_cast<qint64>(v.timeMs));
      chunk += '\t';
      chunk += station;
      chunk += '\t';
      appendCopyText(chunk, v.guid);
      chunk += '\t';
      appendCopyText(chunk, v.caption);
      chunk += '\t';
      chunk += QByteArray::number(v.contact);
      chunk += '\t';
      appendCopyText(chunk, v.contactName);
      // One of number, integer and text holds the value, and \N makes the other two NULL. An Int
      // of 7 ends its row with i, \N, 7, \N, in the column order of the COPY command.
      switch (v.kind) {
        case ValueKind::Float:
          chunk += "\tf\t";
          // 17 significant digits bring a double back exactly.
          chunk += QByteArray::number(v.number, 'g', 17);
          chunk += "\t\\N\t\\N\n";
          break;
        case ValueKind::Int:
          chunk += "\ti\t\\N\t";
          chunk += QByteArray::number(static_cast<qint64>(v.integer));
          chunk += "\t\\N\n";
          break;
        case ValueKind::Text:
          chunk += "\tt\t\\N\t\\N\t";
          appendCopyText(chunk, v.text);
          chunk += '\n';
          break;
      }
      // Comparing addresses finds the last element, so the remainder goes out even when it is
      // under 64 KiB. For this v has to stay a reference into `values`.
      if (chunk.size() >= (1 << 16) || &v == &values.back()) {
        if (PQputCopyData(m_db, chunk.constData(), static_cast<int>(chunk.size())) != 1) {
          ok = false;
          break;
        }
        chunk.clear();
      }
    }
    // A message in place of null makes the server fail the COPY, so a batch that was cut short is
    // not taken as complete.
    if (PQputCopyEnd(m_db, ok ? nullptr : "the batch was abandoned") != 1) ok = false;
    // Rows the server rejects show up only in these results. They have to be fetched until null,
    // because the connection takes no further command, COMMIT or ROLLBACK included, before that.
    for (PGresult* r = PQgetResult(m_db); r; r = PQgetResult(m_db)) {
      if (PQresultStatus(r) != PGRES_COMMAND_OK) ok = false;
      PQclear(r);
    }
  }
  if (!ok && error.isEmpty()) error = failure("cannot write the values");
  return commitOrRollBack(ok, error);
}

bool PostgresStore::read(const HistoryQuery& query,
                         const std::function<bool(const HistoryValue&)>& row, QString& error) {
  if (!connect(error)) return false;
  const QueryParams params(query);
  const QByteArray sql =
      "SELECT time_ms, caption, guid, contact, contact_name, kind, number,"
      " integer, text FROM " +
      m_table + params.where() + " ORDER BY time_ms, seq";
  // Single-row mode can be chosen only right after the query is sent and before its first result
  // is fetched.
  if (PQsendQueryParams(m_db, sql.constData(), params.count, nullptr, params.values, nullptr,
                        nullptr, 0) != 1 ||
      PQsetSingleRowMode(m_db) != 1) {
    error = failure("cannot read the values");
    return false;
  }
  // Row by row: a long history is never held whole, here or in libpq.
  bool ok = true, wanted = true, cancelled = false;
  // Reused for every row, and only the member of the row's kind is set: after a Float of 2.5, an
  // Int row still carries 2.5 in number. `row` has to go by kind and copy what it wants to keep.
  HistoryValue v;
  // Goes on until null even after an early stop, or the connection would still be busy for the
  // next command. Rows already on their way after the cancel request are cleared unread.
  for (PGresult* r = PQgetResult(m_db); r; r = PQgetResult(m_db)) {
    const Result result(r);
    if (!wanted && !cancelled) {
      // A reader that has what it wants (a replay ended early) does not wait for the rest of a
      // long table to pass by: the server is asked to stop sending it.
      cancelled = true;
      if (PGcancel* cancel = PQgetCancel(m_db)) {
        char why[256];
        PQcancel(cancel, why, sizeof why);
        PQfreeCancel(cancel);
      }
    }
    if (result.status() == PGRES_SINGLE_TUPLE && wanted) {
      v.timeMs = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
      v.caption = fieldText(r, 0, 1);
      v.guid = fieldText(r, 0, 2);
      v.contact = QByteArray(PQgetvalue(r, 0, 3)).toInt();
      v.contactName = fieldText(r, 0, 4);
      const char kind = *PQgetvalue(r, 0, 5);
      if (kind == 'f')
        v.kind = ValueKind::Float, v.number = QByteArray(PQgetvalue(r, 0, 6)).toDouble();
      else if (kind == 'i')
        v.kind = ValueKind::Int, v.integer = QByteArray(PQgetvalue(r, 0, 7)).toLongLong();
      else
        v.kind = ValueKind::Text, v.text = fieldText(r, 0, 8);
      wanted = row(v);
    } else if (result.status() != PGRES_SINGLE_TUPLE && result.status() != PGRES_TUPLES_OK &&
               !cancelled) {
      // Reached only for an error status without a cancel request. A cancelled query ends in an
      // error as well, and that counts as a normal early stop.
      ok = false;
    }
  }
  if (!ok) error = failure("cannot read the values");
  return ok;
}

bool PostgresStore::readContacts(const HistoryQuery& query,
                                 const std::function<void(const QString&, int)>& found,
                                 QString& error) {
  if (!connect(error)) return false;
  const QueryParams params(query);
  const QByteArray sql = "SELECT DISTINCT guid, contact FROM " + m_table + params.where();
  // The server removes the duplicates, so the result held here has one row per contact. `found` is
  // first called once the query has succeeded; a failure reports no contacts.
  const Result r(PQexecParams(m_db, sql.constData(), params.count, nullptr, params.values, nullptr,
                              nullptr, 0));
  if (r.status() != PGRES_TUPLES_OK) {
    error = failure("cannot read the values");
    return false;
  }
  for (int i = 0; i < PQntuples(r.r); ++i)
    found(fieldText(r.r, i, 0), QByteArray(PQgetvalue(r.r, i, 1)).toInt());
  return true;
}

bool PostgresStore::removeBefore(std::int64_t beforeMs, int batchRows, std::int64_t& removed,
                                 QString& error) {
  removed = 0;
  if (!connect(error)) return false;
  const QByteArray before = QByteArray::number(static_cast<qint64>(beforeMs));
  // A size of 0 or less counts as 1. With LIMIT 0 no row would go, and the test below, 0 < 0,
  // would never end the loop.
  const QByteArray limit = QByteArray::number(batchRows > 0 ? batchRows : 1);
  const char* params[] = {before.constData(), limit.constData()};
  // PostgreSQL's DELETE has no LIMIT, so the inner query picks a batch of rows by ctid, their
  // physical place in the table.
  const QByteArray sql = "DELETE FROM " + m_table + " WHERE ctid IN (SELECT ctid FROM " + m_table +
                         " WHERE time_ms < $1 LIMIT $2)";
  for (;;) {
    // Sent outside BEGIN, so each batch commits by itself. If a later one fails, the earlier ones
    // stay removed and `removed` has counted them.
    const Result r(PQexecParams(m_db, sql.constData(), 2, nullptr, params, nullptr, nullptr, 0));
    if (r.status() != PGRES_COMMAND_OK) {
      error = failure("cannot remove old values");
      return false;
    }
    const std::int64_t gone = QByteArray(PQcmdTuples(r.r)).toLongLong();
    removed += gone;
    // A batch that is not full was the last. With 2500 old rows and batches of 1000 the loop
    // removes 1000, 1000 and 500; with 2000 rows a third pass removes 0 and ends it.
    if (gone < (batchRows > 0 ? batchRows : 1)) return true;
  }
}

bool PostgresStore::writeAlarmEvents(const std::vector<AlarmEventRow>& rows, QString& error) {
  if (!connect(error) || !command("BEGIN", error)) return false;
  const QByteArray sql = "INSERT INTO " + m_alarmTable +
                         " (time_ms, station, guid, caption, contact, level, state_from, state_to,"
                         " priority, message, value, \"user\")"
                         " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)";
  const QByteArray station = m_station.toUtf8();
  bool ok = true;
  for (const AlarmEventRow& r : rows) {
    // The byte arrays need names: params holds bare pointers into them, which must stay valid
    // until the INSERT has run.
    const QByteArray time = QByteArray::number(static_cast<qint64>(r.timeMs));
    const QByteArray guid = r.guid.toUtf8(), caption = r.caption.toUtf8();
    const QByteArray contact = QByteArray::number(r.contact), level = r.level.toUtf8();
    const QByteArray from = r.from.toUtf8(), to = r.to.toUtf8();
    const QByteArray priority = QByteArray::number(r.priority), message = r.message.toUtf8();
    const QByteArray value = QByteArray::number(r.value, 'g', 17), user = r.user.toUtf8();
    // NaN and infinity are stored as NULL, which readAlarmEvents() gives back as NaN; an infinity
    // does not survive the round trip.
    const bool number = std::isfinite(r.value);
    const char* params[] = {time.constData(),
                            station.constData(),
                            guid.constData(),
                            caption.constData(),
                            contact.constData(),
                            level.constData(),
                            from.constData(),
                            to.constData(),
                            priority.constData(),
                            message.constData(),
                            number ? value.constData() : nullptr,
                            user.constData()};
    const Result result(
        PQexecParams(m_db, sql.constData(), 12, nullptr, params, nullptr, nullptr, 0));
    // After one refused INSERT the server rejects everything in the transaction until it is rolled
    // back, so the loop stops and none of the rows are kept.
    if (result.status() != PGRES_COMMAND_OK) {
      error = failure("cannot write the alarm events");
      ok = false;
      break;
    }
  }
  return commitOrRollBack(ok, error);
}

bool PostgresStore::readAlarmEvents(const HistoryQuery& query,
                                    const std::function<bool(const AlarmEventRow&)>& row,
                                    QString& error) {
  if (!connect(error)) return false;
  {
    // A site recorded before alarm events were kept: none to read.
    const QByteArray name = (QStringLiteral("alarms_") + m_site).toUtf8();
    const char* params[] = {name.constData()};
    // to_regclass gives NULL for a table that does not exist, where a SELECT from it would be an
    // error. It reads its argument as an SQL name, so quote_ident keeps capitals and spaces; the
    // unquoted name is passed, as m_alarmTable would be quoted twice.
    const Result found(PQexecParams(m_db, "SELECT to_regclass(quote_ident($1)) IS NOT NULL", 1,
                                    nullptr, params, nullptr, nullptr, 0));
    if (found.status() != PGRES_TUPLES_OK) {
      error = failure("cannot read the alarm events");
      return false;
    }
    if (PQgetvalue(found.r, 0, 0)[0] != 't') return true;
  }
  const QueryParams params(query);
  const QByteArray sql =
      "SELECT time_ms, guid, caption, contact, level, state_from, state_to, priority, message,"
      " value, \"user\" FROM " +
      m_alarmTable + params.where() + " ORDER BY time_ms, seq";
  // Unlike read(), this holds the whole result in memory, so stopping early only leaves the loop
  // below and needs no cancel request.
  const Result r(PQexecParams(m_db, sql.constData(), params.count, nullptr, params.values, nullptr,
                              nullptr, 0));
  if (r.status() != PGRES_TUPLES_OK) {
    error = failure("cannot read the alarm events");
    return false;
  }
  AlarmEventRow e;
  for (int i = 0; i < PQntuples(r.r); ++i) {
    e.timeMs = QByteArray(PQgetvalue(r.r, i, 0)).toLongLong();
    e.guid = fieldText(r.r, i, 1);
    e.caption = fieldText(r.r, i, 2);
    e.contact = QByteArray(PQgetvalue(r.r, i, 3)).toInt();
    e.level = fieldText(r.r, i, 4);
    e.from = fieldText(r.r, i, 5);
    e.to = fieldText(r.r, i, 6);
    e.priority = QByteArray(PQgetvalue(r.r, i, 7)).toInt();
    e.message = fieldText(r.r, i, 8);
    // Tested for NULL first, since libpq returns an empty string for NULL and that would read as
    // 0.
    e.value = PQgetisnull(r.r, i, 9) ? std::numeric_limits<double>::quiet_NaN()
                                     : QByteArray(PQgetvalue(r.r, i, 9)).toDouble();
    e.user = fieldText(r.r, i, 10);
    if (!row(e)) break;
  }
  return true;
}

}  // namespace history
