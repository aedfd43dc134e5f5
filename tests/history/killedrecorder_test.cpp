// A recorder killed with SIGKILL in the middle of its work leaves a database that opens, passes
// SQLite's own integrity check and holds every value it had committed, in one unbroken run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <QThread>
#include <random>

#include "history/recorder.h"
#include "history/sqlitestore.h"
#include "support/killedwriter.h"

using namespace history;

namespace {

constexpr std::size_t kBatch = 500;

// The child: values 0, 1, 2, … as fast as the writer takes them; after each batch handed over it
// tells the parent how many values were committed by then.
[[noreturn]] void recordUntilKilled(const QString& path, int reportFd) {
  auto store = std::make_unique<SqliteStore>(path);
  QString error;
  if (!store->open(error)) _exit(3);
  RecorderOptions options;
  options.batchLimit = kBatch;
  options.flushMs = 2;
  options.retentionDays = 0;
  Recorder recorder(std::move(store), options);
  for (std::int64_t next = 0;; ++next) {
    HistoryValue v;
    v.timeMs = next;
    v.caption = QStringLiteral("Генератор_1");
    v.guid = QStringLiteral("{5A2C9F00-0000-0000-0000-000000000001}");
    v.contact = 1;
    v.contactName = QStringLiteral("Выход");
    v.kind = ValueKind::Int;
    v.integer = next;
    recorder.record(std::move(v));
    if ((next + 1) % kBatch == 0) {
      std::int64_t committed = recorder.committed();
      if (::write(reportFd, &committed, sizeof committed) != sizeof committed) _exit(4);
      // Keep the queue short, so the kill finds the writer inside a transaction.
      while (next + 1 - recorder.committed() > static_cast<std::int64_t>(3 * kBatch))
        QThread::usleep(200);
    }
  }
}

struct DatabaseState {
  bool opens = false;
  bool hasSamples = false;  // the store's tables were made before the kill
  QString integrity;
  std::int64_t count = -1, min = -1, max = -1;
};

DatabaseState inspect(const QString& path) {
  DatabaseState s;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return s;
  }
  s.opens = true;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    s.integrity = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db,
                         "SELECT count(*), coalesce(min(value), -1), coalesce(max(value), -1)"
                         " FROM samples",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    s.hasSamples = true;
    s.count = sqlite3_column_int64(st, 0);
    s.min = sqlite3_column_int64(st, 1);
    s.max = sqlite3_column_int64(st, 2);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return s;
}

}  // namespace

TEST(KilledRecorder, TheDatabaseStaysWholeAndLosesAtMostWhatWasNotCommitted) {
  std::mt19937 random(20270103);
  std::uniform_int_distribution<int> delayMs(5, 250);
  const int kills = testsupport::killCount(8);
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE(kill);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.sqlite"));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      recordUntilKilled(path, fds[1]);
    }
    ::close(fds[1]);
    ::usleep(static_cast<useconds_t>(delayMs(random)) * 1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << WEXITSTATUS(status);
    std::int64_t reported = 0, last = 0;
    while (::read(fds[0], &reported, sizeof reported) == sizeof reported) last = reported;
    ::close(fds[0]);

    const DatabaseState s = inspect(path);
    // Killed before the file or its tables were made (a slow start on a busy machine): nothing
    // can have been committed.
    if (!s.opens || !s.hasSamples) {
      EXPECT_EQ(last, 0);
      continue;
    }
    EXPECT_EQ(s.integrity, "ok");
    EXPECT_GE(s.count, last) << "committed values were lost";
    if (s.count > 0) {
      // Whole batches from the start: no gap, no torn batch.
      EXPECT_EQ(s.min, 0);
      EXPECT_EQ(s.max, s.count - 1);
    }
  }
}
