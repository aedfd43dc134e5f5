/*
 * Checks how report text is turned into bytes and back. Reading drops the byte order mark and
 * makes CR LF a plain LF; writing adds the mark and does the reverse. The last test uses the
 * reader to judge what a killed writer left behind.
 */
#include "report/core/reportfiles.h"

#include <QFileInfo>

#include "report/reportfixture.h"
#include "support/killedwriter.h"

using ReportFilesTest = testsupport::ReportFolderTest;

TEST_F(ReportFilesTest, TemplatesReadAsUtf8UnlessAByteOrderMarkSaysOtherwise) {
  // The UTF-16 case gives its length of 12 because its text holds zero bytes, at which a plain C
  // string would end.
  struct Case {
    QByteArray bytes;
    const char* text;
  } cases[] = {
      {"a\r\nб\r\n", "a\nб\n"},
      {"\xEF\xBB\xBF"
       "a\r\nб",
       "a\nб"},
      {QByteArray("\xFF\xFE"
                  "a\0\r\0\n\0\r\0b\0",
                  12),
       "a\n\rb"},  // UTF-16, a lone CR
      {"x\ry\r", "x\ry\r"},
      {"", ""},
  };
  for (const Case& c : cases) {
    write(QStringLiteral("t.txt"), c.bytes);
    EXPECT_EQ(report::readReportText(path(QStringLiteral("t.txt"))).value().toStdString(), c.text)
        << c.bytes.toHex().toStdString();
  }
  // No value at all, unlike the empty file above, which reads as an empty text.
  EXPECT_FALSE(report::readReportText(path(QStringLiteral("missing.txt"))));
}

TEST_F(ReportFilesTest, ReportsAreWrittenWithBomAndCrLfIntoNewFolders) {
  // A line feed already preceded by CR is not given a second one, and a lone CR stays.
  struct Case {
    const char* text;
    QByteArray bytes;
  } cases[] = {
      {"a\nб\n",
       "\xEF\xBB\xBF"
       "a\r\nб\r\n"},
      {"\na\r\nb\rc", "\xEF\xBB\xBF\r\na\r\nb\rc"},
      {"", "\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(
        report::writeReportText(path(QStringLiteral("new/dir/r.txt")), QString::fromUtf8(c.text)));
    EXPECT_EQ(read(QStringLiteral("new/dir/r.txt")), c.bytes) << c.text;
  }
  // A folder that cannot be made: nothing written, failure reported.
  write(QStringLiteral("file"), "x");
  EXPECT_FALSE(report::writeReportText(path(QStringLiteral("file/r.txt")), QStringLiteral("x")));
  EXPECT_EQ(read(QStringLiteral("file")), "x");
}

TEST_F(ReportFilesTest, AReportWriterKilledAnywhereLeavesTheOldReportOrAWholeNewOne) {
  const QString file = path(QStringLiteral("reports/r.txt"));
  // Two bytes a letter, a line ending that grows: 2 MiB on disk, so kills land mid-write.
  const QString a = QString(1 << 19, u'а') + QStringLiteral("\nEND-A\n");
  // On disk each of these 524288 lines takes three bytes, b, CR and LF, so b is about 1.5 MiB.
  const QString b = QStringLiteral("b\n").repeated(1 << 19) + QStringLiteral("END-B\n");
  ASSERT_TRUE(report::writeReportText(file, QStringLiteral("old")));
  const QStringList before = testsupport::folderEntries(path(QStringLiteral("reports")));
  int turn = 0;
  const testsupport::KilledWriterRun run = testsupport::killWriterAtRandomPoints(
      [&] { return report::writeReportText(file, ++turn % 2 ? a : b); },
      [&] {
        // A missing or unreadable file counts as torn, and so does a mix, which equals none of the
        // three texts.
        const std::optional<QString> now = report::readReportText(file);
        return now && (*now == u"old" || *now == a || *now == b);
      },
      testsupport::killCount(50), 20261221);
  EXPECT_EQ(run.torn, 0) << "of " << run.kills;
  EXPECT_EQ(run.kills, testsupport::killCount(50));
  // The next report removes the temporaries the killed writers left.
  ASSERT_TRUE(report::writeReportText(file, a));
  EXPECT_EQ(testsupport::folderEntries(path(QStringLiteral("reports"))), before);
}
