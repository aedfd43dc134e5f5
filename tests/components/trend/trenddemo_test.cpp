/*
 * Runs the built program on the example project for 1.5 s, recording into a temporary SQLite file,
 * then opens that file through the store class to see which captions and how many values were
 * really written.
 */
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <set>

#include "history/sqlitestore.h"
#include "support/programrun.h"

// The example: three generators into a trend, each recorded under its caption.
TEST(TrendDemoTest, TheExampleRunsAndRecordsItsGenerators) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString store = dir.filePath(QStringLiteral("demo.sqlite"));
  const testsupport::ProgramRun run = testsupport::runProgram(
      QStringLiteral(STENDOR_EXECUTABLE),
      {QStringLiteral("--run"), QStringLiteral(STENDOR_SOURCE_DIR "/examples/trend-demo.sdx"),
       QStringLiteral("--for"), QStringLiteral("1500"), QStringLiteral("--history"),
       QStringLiteral("sqlite:") + store});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("Тренд_1")) << run.out.toStdString();
  EXPECT_FALSE(run.err.contains("не загружен")) << run.err.toStdString();

  history::SqliteStore reader(store);
  QString error;
  ASSERT_TRUE(reader.openForReading(error)) << error.toStdString();
  std::set<QString> captions;
  int values = 0;
  ASSERT_TRUE(reader.read(
      {},
      [&](const history::HistoryValue& v) {
        captions.insert(v.caption);
        ++values;
        return true;
      },
      error));
  // The sets must be equal, so a recorded component beyond the three generators, the trend
  // included, fails just as a missing one does.
  EXPECT_EQ(captions,
            (std::set<QString>{QStringLiteral("Синус_20с"), QStringLiteral("Треугольник_50с"),
                               QStringLiteral("Шум")}));
  // Two generators at ten a second give about 30 values in 1.5 s; the lower bound leaves room for
  // a slow start.
  EXPECT_GT(values, 20);  // ten a second from two of them
}
