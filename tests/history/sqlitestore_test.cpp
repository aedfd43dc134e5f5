/*
 * Exercises SqliteStore on real database files in a temporary directory: round trips, rollback,
 * removal of old values, refusal of foreign files and alarm events, along with CSV export and
 * history URLs. Helpers build values and collect what the store's row callback delivers, either as
 * a vector or as CSV text. Where a test needs a state it cannot get through the store, such as a
 * missing table or an older schema, it edits or creates the file with the plain sqlite3 API. A
 * store is opened with open() or openForReading() before it is read or written.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "history/csvexport.h"
#include "history/historyurl.h"
#include "history/sqlitestore.h"

using namespace history;

namespace {

// The guid comes from the caption's length, padded to twelve digits: "A" gives one ending in
// 000000000001. Captions of equal length therefore share a guid, so "A" and "B" are told apart as
// sources by caption alone.
HistoryValue value(std::int64_t ms, const QString& caption, int contact, ValueKind kind,
                   double number = 0, std::int64_t integer = 0, const QString& text = {}) {
  HistoryValue v;
  v.timeMs = ms;
  v.caption = caption;
  v.guid = QStringLiteral("{00000000-0000-0000-0000-%1}").arg(caption.size(), 12, 10, QChar(u'0'));
  v.contact = contact;
  v.contactName = QStringLiteral("c%1").arg(contact);
  // All three value fields are set whatever the kind is; callers fill the one that the kind names
  // and leave the others at their defaults.
  v.kind = kind, v.number = number, v.integer = integer, v.text = text;
  return v;
}

// Returning true from the callback keeps the read going to its end. A failed read is reported as a
// test failure but does not stop the test, so the result may then be incomplete.
std::vector<HistoryValue> readAll(HistoryStore& store, const HistoryQuery& query = {}) {
  std::vector<HistoryValue> out;
  QString error;
  EXPECT_TRUE(store.read(
      query,
      [&](const HistoryValue& v) {
        out.push_back(v);
        return true;
      },
      error))
      << error.toStdString();
  return out;
}

// The export hands its text over in pieces, which are joined here so that tests can compare the
// whole.
QByteArray csv(HistoryStore& store, const HistoryQuery& query = {}) {
  QByteArray text;
  QString error;
  EXPECT_TRUE(exportCsv(
      store, query, [&](const QByteArray& chunk) { text += chunk; }, error));
  return text;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty directory.
// Nothing here creates "sub", so open() has to succeed although that folder does not exist yet.
class SqliteStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath(QStringLiteral("sub/h.sqlite")); }
};

}  // namespace

TEST_F(SqliteStoreTest, ValuesComeBackAsTheyArrivedInTimeOrderAcrossReopening) {
  {
    // The inner block closes this store before the next one opens the same path, so what is read
    // later must come from the file and not from memory.
    SqliteStore store(path());
    QString error;
    ASSERT_TRUE(store.open(error)) << error.toStdString();
    // Out of time order across batches, ties within a millisecond kept in arrival order.
    ASSERT_TRUE(store.write(
        {value(2000, "Б", 2, ValueKind::Int, 0, -7), value(1000, "A", 1, ValueKind::Float, 0.25)},
        error));
    // The text holds a comma, quotes and a line break, the characters that CSV has to quote, and
    // 1e300 checks that a very large double survives unchanged.
    ASSERT_TRUE(store.write({value(2000, "A", 3, ValueKind::Text, 0, 0, "x, \"y\"\nz"),
                             value(3000, "A", 1, ValueKind::Float, 1e300)},
                            error));
  }
  SqliteStore store(path());
  QString error;
  ASSERT_TRUE(store.open(error));
  // The batches arrive as 2000 Б, 1000 A and then 2000 A, 3000 A. They must be read as 1000 A,
  // 2000 Б, 2000 A, 3000 A: sorted by time, with Б ahead of A at 2000 because it was written
  // first.
  const std::vector<HistoryValue> all = readAll(store);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].timeMs, 1000);
  EXPECT_EQ(all[0].kind, ValueKind::Float);
  EXPECT_EQ(all[0].number, 0.25);
  EXPECT_EQ(all[0].contactName, "c1");
  EXPECT_EQ(all[1].caption, "Б");
  EXPECT_EQ(all[1].kind, ValueKind::Int);
  EXPECT_EQ(all[1].integer, -7);
  EXPECT_EQ(all[2].kind, ValueKind::Text);
  EXPECT_EQ(all[2].text, "x, \"y\"\nz");
  EXPECT_EQ(all[3].number, 1e300);
  EXPECT_EQ(all[0].guid, all[3].guid);

  // Times are UTC counted from the epoch, so 1000 ms becomes 00:00:01.000Z. The text field is
  // wrapped in quotes, its own quotes are doubled and its line break stays inside the field.
  EXPECT_EQ(csv(store),
            "time,component,contact,value\n"
            "1970-01-01T00:00:01.000Z,A,1,0.25\n"
            "1970-01-01T00:00:02.000Z,Б,2,-7\n"
            "1970-01-01T00:00:02.000Z,A,3,\"x, \"\"y\"\"\nz\"\n"
            "1970-01-01T00:00:03.000Z,A,1,1e+300\n");

  // The first query takes both values at 2000 and leaves out the one at 3000. The last starts one
  // millisecond after the newest value: an empty result still counts as a successful read, which
  // readAll checks.
  const struct {
    HistoryQuery query;
    std::vector<std::int64_t> times;
  } cases[] = {
      {{2000, 3000, {}}, {2000, 2000}},  // the end is not included
      {{0, 10000, QStringLiteral("A")}, {1000, 2000, 3000}},
      {{0, 10000, QStringLiteral("none")}, {}},
      {{3001, 10000, {}}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> times;
    for (const HistoryValue& v : readAll(store, c.query)) times.push_back(v.timeMs);
    EXPECT_EQ(times, c.times) << c.query.fromMs << " " << c.query.caption.toStdString();
  }
}

TEST_F(SqliteStoreTest, AFailedBatchLeavesNothingAndForgetsTheSourcesItMade) {
  // One store object stays open throughout, because the test is about what it remembers between
  // batches. If it kept B's id from the failed batch, the later sample would be filed under X.
  SqliteStore store(path());
  QString error;
  ASSERT_TRUE(store.open(error));
  ASSERT_TRUE(store.write({value(1, "A", 1, ValueKind::Int, 0, 1)}, error));
  // A second connection to the same file breaks the schema behind the store's back.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
  auto otherExec = [other](const char* sql) {
    return sqlite3_exec(other, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  // Only the samples table goes away; sources stays, so the batch can fail after its source row
  // has been inserted.
  ASSERT_TRUE(otherExec("ALTER TABLE samples RENAME TO kept"));
  // B's source row is made, then its sample fails: the whole batch is rolled back.
  EXPECT_FALSE(store.write({value(2, "B", 1, ValueKind::Int, 0, 2)}, error));
  EXPECT_FALSE(error.isEmpty());
  // The id B had in the rolled-back transaction now belongs to another source.
  ASSERT_TRUE(
      otherExec("ALTER TABLE kept RENAME TO samples;"
                "INSERT INTO sources(guid, caption, contact, contact_name)"
                " VALUES('{x}', 'X', 1, 'x')"));
  sqlite3_close(other);
  ASSERT_TRUE(store.write({value(3, "B", 1, ValueKind::Int, 0, 3)}, error)) << error.toStdString();
  // Two values remain, those at 1 and 3; the one at 2 went with its batch. The caption B shows
  // that the source was made anew instead of being taken for X.
  const std::vector<HistoryValue> all = readAll(store);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].caption, "B");
  EXPECT_EQ(all[1].integer, 3);
}

TEST_F(SqliteStoreTest, OldValuesGoInBatchesAndNewOnesStay) {
  SqliteStore store(path());
  QString error;
  ASSERT_TRUE(store.open(error));
  std::vector<HistoryValue> values;
  for (int i = 0; i < 10; ++i) values.push_back(value(i, "A", 1, ValueKind::Int, 0, i));
  for (int i = 100; i < 105; ++i) values.push_back(value(i, "A", 1, ValueKind::Int, 0, i));
  ASSERT_TRUE(store.write(values, error));
  std::int64_t removed = 0;
  // Ten old values in batches of three need four rounds (3, 3, 3, 1), and the count has to cover
  // the short last one. The limit itself is not removed: the value at exactly 100 stays.
  ASSERT_TRUE(store.removeBefore(100, 3, removed, error)) << error.toStdString();
  EXPECT_EQ(removed, 10);
  const std::vector<HistoryValue> left = readAll(store);
  ASSERT_EQ(left.size(), 5u);
  EXPECT_EQ(left.front().timeMs, 100);
}

TEST_F(SqliteStoreTest, UrlsNameTheirStoreAndBadOnesSayWhy) {
  HistoryLocation where;
  QString error;
  ASSERT_TRUE(parseHistoryUrl(QStringLiteral("sqlite:/tmp/x.sqlite"), where, error));
  EXPECT_EQ(where.kind, HistoryLocation::Kind::Sqlite);
  EXPECT_EQ(where.path, "/tmp/x.sqlite");
  // A URL without a path is accepted, and the path left in the same variable by the previous parse
  // must be gone.
  ASSERT_TRUE(parseHistoryUrl(QStringLiteral("sqlite:"), where, error));
  EXPECT_TRUE(where.path.isEmpty());
  // Only the last suffix is replaced, so the dot inside "plant.v2" survives.
  EXPECT_TRUE(
      defaultSqlitePath(QStringLiteral("/p/plant.v2.sdx")).endsWith("/history/plant.v2.sqlite"))
      << defaultSqlitePath(QStringLiteral("/p/plant.v2.sdx")).toStdString();
  // These are an empty string, a scheme without its colon, an unknown scheme and a bare file path;
  // the last shows that a path alone is not taken for SQLite.
  for (const char* bad : {"", "sqlite", "mysql://db", "/tmp/x.sqlite"}) {
    EXPECT_FALSE(parseHistoryUrl(QString::fromUtf8(bad), where, error)) << bad;
    EXPECT_FALSE(error.isEmpty());
  }
}

// Another program's database, a later schema or no database at all: refused, and left as it was.
TEST_F(SqliteStoreTest, FilesThatHoldNoHistoryAreRefusedAndLeftAlone) {
  // The first file keeps SQLite's default user_version of 0, as an empty database does, so its
  // foreign table has to give it away. The second does have a samples table, so there the version
  // number must decide.
  const struct {
    const char* name;
    const char* sql;   // made with this, or
    QByteArray bytes;  // written as these bytes
  } cases[] = {
      {"another program's", "CREATE TABLE orders(id INTEGER)", {}},
      {"a later schema", "CREATE TABLE samples(x); PRAGMA user_version=2", {}},
      {"not a database", nullptr, QByteArray("time,component\n1,2\n").repeated(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QString::fromUtf8(c.name));
    if (c.sql) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    } else {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.bytes);
    }
    // The bytes are taken before either attempt and compared after both, so a change made by
    // open() or by openForReading() would show.
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray was = before.readAll();
    QString error;
    SqliteStore store(file);
    EXPECT_FALSE(store.open(error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the next check sees the message of openForReading() and not the one left by
    // open().
    error.clear();
    EXPECT_FALSE(store.openForReading(error));
    EXPECT_FALSE(error.isEmpty());
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), was);
  }
  // A history opens for reading without being changed; an empty file becomes one.
  SqliteStore made(path());
  QString error;
  ASSERT_TRUE(made.open(error));
  ASSERT_TRUE(made.write({value(1, "A", 1, ValueKind::Int, 0, 1)}, error));
  // This reader opens the file while the recording store still has it open. The write below must
  // fail because the reader was opened for reading only.
  SqliteStore reader(path());
  ASSERT_TRUE(reader.openForReading(error)) << error.toStdString();
  EXPECT_EQ(readAll(reader).size(), 1u);
  EXPECT_FALSE(reader.write({value(2, "A", 1, ValueKind::Int, 0, 2)}, error));
}

// Transitions come back in time order, of one source when asked; a value that was none (NaN) is
// an empty field. A history from before the alarm table exports none, and opening it for
// recording adds the table and keeps its values.
TEST_F(SqliteStoreTest, AlarmEventsComeBackAsCsvAndAnOlderHistoryHasNone) {
  // Rows differ only in time, caption, target state and value. The message contains a comma and
  // quotes so that the export has to quote it.
  auto row = [](std::int64_t ms, const char* caption, const char* to, double v) {
    AlarmEventRow r;
    r.timeMs = ms;
    r.guid = QStringLiteral("{G}");
    r.caption = QString::fromUtf8(caption);
    r.contact = 1;
    r.level = QStringLiteral("H");
    r.from = QStringLiteral("normal");
    r.to = QString::fromLatin1(to);
    r.priority = 3;
    r.message = QStringLiteral("вход, \"высоко\"");
    r.value = v;
    r.user = QStringLiteral("оператор");
    return r;
  };
  auto alarmsCsv = [](HistoryStore& store, const HistoryQuery& q = {}) {
    QByteArray text;
    QString error;
    EXPECT_TRUE(exportAlarmsCsv(
        store, q, [&](const QByteArray& c) { text += c; }, error))
        << error.toStdString();
    return text;
  };
  {
    SqliteStore store(path());
    QString error;
    ASSERT_TRUE(store.open(error)) << error.toStdString();
    // The later event is written first, so the time order in the export cannot come from the order
    // of insertion.
    ASSERT_TRUE(store.writeAlarmEvents({row(2000, "Б", "active-acknowledged", std::nan("")),
                                        row(1000, "А", "active-unacknowledged", 0.5)},
                                       error))
        << error.toStdString();
  }
  SqliteStore reader(path());
  QString error;
  ASSERT_TRUE(reader.openForReading(error)) << error.toStdString();
  EXPECT_EQ(
      alarmsCsv(reader).toStdString(),
      "time,source,state,priority,message,value,user\n"
      "1970-01-01T00:00:01.000Z,А,active-unacknowledged,3,\"вход, \"\"высоко\"\"\",0.5,"
      "оператор\n"
      "1970-01-01T00:00:02.000Z,Б,active-acknowledged,3,\"вход, \"\"высоко\"\"\",,оператор\n");
  HistoryQuery one;
  one.caption = QStringLiteral("Б");
  // Two line ends are the header and the one event of Б; the message has no line break, so
  // counting them counts rows.
  EXPECT_EQ(alarmsCsv(reader, one).count('\n'), 2);

  // A version-1 history made before the table existed.
  const QString old = dir.filePath(QStringLiteral("old.sqlite"));
  // Built by hand with only the sources and samples tables and one sample, 2.5 at time 5, which
  // must still be there after the upgrade.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(old).constData(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "CREATE TABLE sources(id INTEGER PRIMARY KEY, guid TEXT NOT NULL,"
                   " caption TEXT NOT NULL, contact INTEGER NOT NULL,"
                   " contact_name TEXT NOT NULL, UNIQUE(guid, caption, contact, contact_name));"
                   "CREATE TABLE samples(time_ms INTEGER NOT NULL, source INTEGER NOT NULL"
                   " REFERENCES sources(id), value);"
                   "INSERT INTO sources VALUES(1, '{G}', 'A', 1, 'c1');"
                   "INSERT INTO samples VALUES(5, 1, 2.5);"
                   "PRAGMA user_version=1;",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  {
    // Reading does not need the alarm table: the export succeeds with just the header. The block
    // closes this store before the file is opened for recording.
    SqliteStore before(old);
    ASSERT_TRUE(before.openForReading(error)) << error.toStdString();
    EXPECT_EQ(alarmsCsv(before), "time,source,state,priority,message,value,user\n");
  }
  SqliteStore recording(old);
  ASSERT_TRUE(recording.open(error)) << error.toStdString();
  ASSERT_TRUE(recording.writeAlarmEvents({row(7, "A", "normal", 1)}, error));
  // The sample from before the upgrade is still the only value, and the alarm export now has its
  // header and the one new event.
  EXPECT_EQ(readAll(recording).size(), 1u);
  EXPECT_EQ(alarmsCsv(recording).count('\n'), 2);
}
