/*
 * Checks how a library description becomes records and then entries. One test feeds XML text
 * straight to the parser and inspects the flat record list; the fixture tests put a description
 * into a folder of their own, load it through a Library and compare entries, groups and reported
 * problems. What the load reports arrives in two places: journal lines go to the fixture's
 * callback, which starts from an empty list on each load, while message boxes land in a recording
 * outside the fixture that has to be cleared before a count means anything.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "automation/classregistry.h"
#include "platform/messagebox.h"
#include "platform/stendorhome.h"
#include "project/library.h"
#include "project/projectloader.h"
#include "support/testmodules.h"

using namespace project;

namespace {

struct JournalLine {
  int level;
  std::uint32_t code;
  QString text;
};

// A library folder of its own with the given description (no file for an empty one).
class LibraryTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so the tests of this fixture do not share files. It is
  // removed first because an earlier run may have left a description there.
  void SetUp() override {
    ASSERT_TRUE(testsupport::registerTestModules());
    folder = platform::workingFolder() + QStringLiteral("lib_") +
             QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             QStringLiteral("/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile ignore(folder + QStringLiteral("_IgnoreInfo.inf"));
    ASSERT_TRUE(ignore.open(QIODevice::WriteOnly));
    // The recording outlives a test, so boxes from an earlier one would otherwise be counted here.
    platform::clearRecordedMessageBoxes();
  }
  // Opening for writing replaces an earlier description. The file closes when the function
  // returns, so the text is on disk before load() reads it.
  void write(const QByteArray& description) {
    QFile f(folder + QStringLiteral("_LibInfo.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(description);
  }
  void load() {
    // Without this a second load would add to the lines of the first, and their count would say
    // nothing about one load.
    lines.clear();
    lib.load(folder, [this](int level, std::uint32_t code, const QString& text) {
      lines.push_back({level, code, text});
    });
  }
  // Ends with a slash; file names are appended to it directly.
  QString folder;
  Library lib;
  std::vector<JournalLine> lines;
};

}  // namespace

TEST(LibraryDescription, GroupsComponentsAndFlagsAreReadInDocumentOrder) {
  std::vector<LibraryRecord> r;
  ASSERT_TRUE(parseLibraryDescription(R"(<Library>
    <Component name="Stray" ProgID="QOV.Stray.1"/>
    <Page root="Базовые" icon="7">
      <Component name="A" ProgID="QOV.A.1"><Property inOperate="True" InDesign="true" help="ha"/></Component>
      <Component name="" ProgID="QOV.NoName.1"><Property inOperate="True"/></Component>
      <Component name="NoProgId"/>
      <Component name="B" ProgID="QOV.B.1"><Other/><Property inOperate="True" InDesign="True"/></Component>
      <Component name="C" ProgID="QOV.C.1"/>
    </Page>
    <Page root="Базовые">
      <Component name="D" ProgID="QOV.D.1"><Property InDesign="True"/></Component>
    </Page>
  </Library>)",
                                      r));
  // Two page records and A, B, C and D make 6. The stray component, the one with an empty name and
  // the one without a ProgID give no record.
  ASSERT_EQ(r.size(), 6u);
  // Two pages with one name are two groups; the component before any page belongs to none.
  EXPECT_EQ(r[0].progId, QStringLiteral("ROOT"));
  EXPECT_EQ(r[0].group, 1);
  EXPECT_EQ(r[0].icon, 7);
  EXPECT_EQ(r[0].name, QStringLiteral("Базовые"));
  // Only "True" counts; only a first child named "Property" is read.
  EXPECT_TRUE(r[1].inOperate);
  EXPECT_FALSE(r[1].inDesign);
  EXPECT_EQ(r[1].help, QStringLiteral("ha"));
  EXPECT_EQ(r[2].name, QStringLiteral("B"));
  // B's first child is Other, so its Property is passed over although both flags there say "True".
  EXPECT_FALSE(r[2].inOperate || r[2].inDesign);
  EXPECT_EQ(r[3].name, QStringLiteral("C"));
  EXPECT_EQ(r[4].progId, QStringLiteral("ROOT"));
  EXPECT_EQ(r[4].group, 2);
  // The second page has no icon attribute, which reads as 0.
  EXPECT_EQ(r[4].icon, 0);
  EXPECT_EQ(r[5].group, 2);
  EXPECT_TRUE(r[5].inDesign);
  EXPECT_FALSE(parseLibraryDescription("<Library><Page root='x'>", r));
}

TEST_F(LibraryTest, OnlyRegisteredTypesWithTheirModuleFileBecomeEntries) {
  // A class registered with a module file that is gone.
  ASSERT_EQ(
      automation::classes::registerClass(
          *platform::Guid::parse(u"{5A1C00FF-7D3E-4B8A-9C21-0F5E3A6B7CFF}"),
          QStringLiteral("QOV.Gone.1"), QStringLiteral("Gone"), folder + QStringLiteral("gone.so")),
      automation::S_OK);
  write(R"(<Library>
    <Component name="Stray" ProgID="QOV.Selector.1"><Property InDesign="True"/></Component>
    <Page root="Ввод"><Component name="Задатчик" ProgID="QOV.Selector.1"><Property inOperate="True" InDesign="True" help="h"/></Component>
      <Component name="Нет" ProgID="QOV.Unknown.1"/>
      <Component name="Ушёл" ProgID="QOV.Gone.1"/></Page>
    <Page root="Ввод"><Component name="Блок" ProgID="QOV.TestBlock.1"><Property InDesign="True"/></Component></Page>
  </Library>)");
  load();
  ASSERT_EQ(lib.count(), 2);
  EXPECT_EQ(lib.groups().size(), 2u);
  const LibraryEntry* selector = lib.findByProgId(QStringLiteral("QOV.Selector.1"));
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->index, 0);
  EXPECT_EQ(selector->group, 1);
  EXPECT_EQ(selector->name, QStringLiteral("Задатчик"));  // not the stray one before the pages
  EXPECT_FALSE(selector->clsid.isNull());
  // The basic module carries a PNG for its selector; the test module carries none.
  EXPECT_TRUE(selector->icon.startsWith("\x89PNG"));
  const LibraryEntry* block = lib.entry(1);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->progId, QStringLiteral("QOV.TestBlock.1"));
  EXPECT_EQ(block->group, 2);  // by number: the second page of the same name
  EXPECT_TRUE(block->icon.isEmpty());
  EXPECT_EQ(lib.groupNameOf(QStringLiteral("QOV.TestBlock.1")), QStringLiteral("Ввод"));
  EXPECT_TRUE(lib.groupNameOf(QStringLiteral("QOV.Unknown.1")).isEmpty());
  // Groups are looked up by number, so the selector in the first page of the same name stays out.
  EXPECT_EQ(lib.entriesOfGroup(2), std::vector<int>{1});
  EXPECT_EQ(lib.entry(2), nullptr);

  // Of five components two become entries. The unknown and the gone one are reported in document
  // order, and the stray one is dropped without a line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, QStringLiteral("Внимание. Компонент не зарегистрирован: QOV.Unknown.1"));
  EXPECT_EQ(
      lines[1].text,
      QStringLiteral("!Внимание. Компонент QOV.Gone.1 зарегистрирован, но файл .ocx не найден"));
  for (const JournalLine& l : lines) {
    EXPECT_EQ(l.level, 2);
    EXPECT_EQ(l.code, kJournalErrorCode);
  }
  EXPECT_TRUE(lib.hasProblem());
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

TEST_F(LibraryTest, AMalformedDescriptionIsSaidOnceAndAMissingOneNotAtAll) {
  write("<Library><Page root=\"a\"><Component name=\"x\" ProgID=\"QOV.Selector.1\">");
  load();
  EXPECT_EQ(lib.count(), 0);
  EXPECT_TRUE(lib.groups().empty());
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes()[0].text,
            QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));

  QFile::remove(folder + QStringLiteral("_LibInfo.xml"));
  platform::clearRecordedMessageBoxes();
  // Taken before the second load, to show that the generation rises even when there is no
  // description to read.
  const std::uint32_t before = lib.generation();
  load();
  EXPECT_TRUE(lib.loaded());
  EXPECT_EQ(lib.count(), 0);
  // A missing description counts as loaded and empty, not as a problem, unlike the malformed one
  // above.
  EXPECT_FALSE(lib.hasProblem());
  EXPECT_GT(lib.generation(), before);
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}
