/*
 * Checks how a report's file paths are formed: resolving the template, adding a default extension,
 * numbering a name and building an automatic path. The string rules are tried on made-up absolute
 * paths that need not exist. The cases that touch the disk run on ReportFolderTest, where path()
 * joins a name to cwd and write() and read() work on files there.
 */
#include "report/core/reportpaths.h"

#include <QFileInfo>

#include "report/reportfixture.h"

using testsupport::ReportFolderTest;

TEST(ReportPathsTest, TemplatesResolveAgainstTheCurrentDirectory) {
  struct Case {
    const char* name;
    const char* resolved;
  } cases[] = {
      {"", ""},
      {"t.txt", "/a/b/t.txt"},
      {"/abs/t.txt", "/abs/t.txt"},
      {"sub/t.txt", "/a/b/sub/t.txt"},
      {"sub\\t.txt", "/a/b/sub/t.txt"},  // names from other systems
      {"\\t.txt", "/t.txt"},
      {"../t.txt", "/a/t.txt"},
      {"..\\..\\t.txt", "/t.txt"},
      {"../../../../t.txt", "/t.txt"},  // never above the root
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::resolveTemplatePath(QString::fromUtf8(c.name), QStringLiteral("/a/b"))
                  .toStdString(),
              c.resolved)
        << c.name;
}

TEST(ReportPathsTest, ExtensionsAndNumberedNamesLookAtTheFileNameOnly) {
  EXPECT_EQ(report::withDefaultExtension(QStringLiteral("/r/day"), QStringLiteral(".txt")),
            QStringLiteral("/r/day.txt"));
  // The dot belongs to the folder r.d, so the name day still counts as having no extension and
  // gets .txt.
  EXPECT_EQ(report::withDefaultExtension(QStringLiteral("/r.d/day"), QStringLiteral(".txt")),
            QStringLiteral("/r.d/day.txt"));
  EXPECT_EQ(report::withDefaultExtension(QStringLiteral("/r/day.log"), QStringLiteral(".txt")),
            QStringLiteral("/r/day.log"));
  EXPECT_EQ(report::withDefaultExtension(QString(), QStringLiteral(".txt")),
            QStringLiteral(".txt"));
  EXPECT_EQ(report::defaultExtension(1, QStringLiteral("/t/x.docx")), QStringLiteral(".docx"));
  EXPECT_EQ(report::defaultExtension(2, QStringLiteral("/t/x.xls")), QStringLiteral(".xls"));
  EXPECT_EQ(report::defaultExtension(3, QString()), QStringLiteral(".dtu"));
  // With no extension to step over, the number goes at the very end; the dot in nowhere.d is not
  // taken for one.
  EXPECT_EQ(report::numberedName(QStringLiteral("/nowhere.d/Отчет")),
            QStringLiteral("/nowhere.d/Отчет(2)"));
}

using ReportNamesTest = ReportFolderTest;

TEST_F(ReportNamesTest, NamesFromTheNameContactStayInTheReportFolder) {
  // The folder may hold separators of both kinds and a trailing one, but a name with a separator
  // or a leading dot is refused, which keeps the file inside that folder.
  struct Case {
    const char* name;
    const char* folder;
    QString path;  // "" when refused
  } cases[] = {
      {"day", "", cwd + QStringLiteral("/day")},
      {"day", "out", cwd + QStringLiteral("/out/day")},
      {"day", "out\\sub/", cwd + QStringLiteral("/out/sub/day")},
      {"day.txt", "/var/r", QStringLiteral("/var/r/day.txt")},
      {"", "out", QString()},
      {".hidden", "", QString()},
      {"../up", "", QString()},
      {"a/b", "", QString()},
      {"a\\b", "", QString()},
      {"..", "", QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::autoReportPath(QString::fromUtf8(c.name), QString::fromUtf8(c.folder), cwd),
              c.path)
        << c.name;
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("day"))));  // the file test leaves nothing
  // An existing file is still an accepted target, and trying it must not truncate it.
  write(QStringLiteral("taken"), "kept");
  EXPECT_EQ(report::autoReportPath(QStringLiteral("taken"), QString(), cwd),
            path(QStringLiteral("taken")));
  EXPECT_EQ(read(QStringLiteral("taken")), "kept");
}

TEST_F(ReportNamesTest, NumberedNamesSkipExistingFiles) {
  // This test never creates day.txt, yet the result is numbered: counting starts at 2, finds it
  // taken and goes on to 3.
  write(QStringLiteral("day(2).txt"), "");
  EXPECT_EQ(report::numberedName(path(QStringLiteral("day.txt"))),
            path(QStringLiteral("day(3).txt")));
}
