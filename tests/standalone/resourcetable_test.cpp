/*
 * Tests the table that carries a project at the end of a program file, laid out as program,
 * project, trailer. The fixture writes a bare program, replaceProjectResource() adds or exchanges
 * the table, and loaded() reads it back. Damage to the table must make both the lookup and
 * detectEmbeddedProject() act as if there were none.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "standalone/embeddedstart.h"
#include "standalone/resourcetable/resourcetable.h"

using namespace standalone;

namespace {

const QByteArray kProgram = QByteArray(
                                "\x7f"
                                "ELF",
                                4) +
                            QByteArray(1000, 'p');

class ResourceTableTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString program = dir.filePath(QStringLiteral("plant"));

  void SetUp() override { ASSERT_TRUE(write(kProgram)); }
  bool write(const QByteArray& bytes) {
    QFile f(program);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
  }
  QByteArray contents() {
    QFile f(program);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The text (none) marks a failed lookup, which keeps a missing table apart from one holding an
  // empty project.
  QByteArray loaded() {
    QByteArray bytes;
    return loadProjectResource(program, 1 << 20, bytes) == LookupStatus::Found ? bytes : "(none)";
  }
};

}  // namespace

TEST_F(ResourceTableTest, ReplacingKeepsTheProgramAndNeverAddsASecondTable) {
  EXPECT_EQ(loaded(), "(none)");
  ASSERT_EQ(replaceProjectResource(program, {}), ReplaceStatus::Replaced);
  EXPECT_EQ(loaded(), QByteArray());
  // Longer, shorter, then the same bytes again: each time one table, right after the program.
  for (const QByteArray& project :
       {QByteArray(5000, 'x'), QByteArray("<Project/>"), QByteArray("<Project/>")}) {
    ASSERT_EQ(replaceProjectResource(program, project), ReplaceStatus::Replaced);
    EXPECT_EQ(loaded(), project);
    const QByteArray file = contents();
    // An old table left in place would make the file longer. With <Project/> the sum is 1004 + 10
    // + kTrailerSize, whatever the 5000 bytes before it took.
    EXPECT_EQ(file.size(), kProgram.size() + project.size() + kTrailerSize);
    EXPECT_TRUE(file.startsWith(kProgram));
  }
}

TEST_F(ResourceTableTest, ADamagedTableIsNoTableAndTheProgramStartsAsTheEditor) {
  const QByteArray project = "<Project>" + QByteArray(100, ' ') + "</Project>";
  ASSERT_EQ(replaceProjectResource(program, project), ReplaceStatus::Replaced);
  const QByteArray good = contents();
  // Shows that the undamaged file is standalone, so that a false below comes from the damage. This
  // fixture leaves TMPDIR alone, so the copy lands in the ordinary temporary folder and is removed
  // before the assertion can end the test.
  const EmbeddedStart start = detectEmbeddedProject(program);
  removeExtractedProject(start);  // the extracted copy is no concern of this test
  ASSERT_TRUE(start.standalone);
  // The trailer starts at 1004 + 119 = 1123. The changed project byte is at 1120, the c in the
  // closing tag; the length stays the same, so the contents alone must give it away.
  const qsizetype trailer = good.size() - kTrailerSize;
  const struct {
    const char* what;
    // Each damage works on a copy, because replace() changes the array it is called on and good
    // has to serve the next case.
    std::function<QByteArray()> damage;
  } cases[] = {
      {"truncated by a byte", [&] { return good.left(good.size() - 1); }},
      {"only part of a trailer", [&] { return good.right(20); }},
      {"another magic", [&] { return QByteArray(good).replace(trailer, 1, "X"); }},
      {"another type", [&] { return QByteArray(good).replace(trailer + 8, 1, "\x0b"); }},
      {"another id", [&] { return QByteArray(good).replace(trailer + 12, 1, "\x67"); }},
      {"another language", [&] { return QByteArray(good).replace(trailer + 16, 1, "\x19"); }},
      {"a changed project byte", [&] { return QByteArray(good).replace(trailer - 3, 1, "?"); }},
      {"an offset past the end", [&] { return QByteArray(good).replace(trailer + 27, 1, "\x7f"); }},
      {"a huge length", [&] { return QByteArray(good).replace(trailer + 35, 1, "\x7f"); }},
      {"bytes behind the trailer", [&] { return good + "tail"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write(c.damage()));
    EXPECT_EQ(loaded(), "(none)");
    EXPECT_FALSE(detectEmbeddedProject(program).standalone);
  }
}

TEST_F(ResourceTableTest, ALengthBeyondTheLimitIsRefusedBeforeAnythingIsRead) {
  ASSERT_EQ(replaceProjectResource(program, QByteArray(4096, 'x')), ReplaceStatus::Replaced);
  QByteArray bytes;
  // One byte under the stored 4096. The status is CannotLock because the table exists but may not
  // be loaded, and the output stays empty.
  EXPECT_EQ(loadProjectResource(program, 4095, bytes), LookupStatus::CannotLock);
  EXPECT_TRUE(bytes.isEmpty());
}
