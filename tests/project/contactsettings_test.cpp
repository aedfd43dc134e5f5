// The host's settings of input contacts in project files: an older file loads and saves as it
// was, settings come back from a file, through a save and through copy and paste, and values that
// do not read are journalled and leave the default while the rest of the component loads.

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "app/projectdump.h"
#include "project/clipboard.h"
#include "project/projectwriter.h"
#include "projectfixture.h"
#include "support/files.h"

using namespace project;
using testsupport::ProjectTest;
using testsupport::readAll;
using testsupport::writeAll;

namespace {

// One component A with both twins; `settings` goes into both elements.
QByteArray projectWith(const QByteArray& settings) {
  // The %1 is a placeholder for the view. The twins are otherwise identical, including GUID and
  // ProgID.
  const QByteArray component =
      "\t\t<Component GUID=\"{A0000000-0000-0000-0000-00000000000A}\" ProgID=\"QOV.TestBlock.1\""
      " CLSID=\"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}\" IsOperatorView=\"%1\" Caption=\"A\""
      " IsDebug=\"False\" IsVisibleAtRunTime=\"True\" Width=\"80\" height=\"40\" Left=\"10\""
      " Top=\"20\" SortIndex=\"0\" Gain=\"2.5\">\r\n" +
      settings + "\r\n\t\t</Component>\r\n";
  QByteArray text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<Project ProjectXMLVersion=\"1.1\" ComponentCount=\"2\" ConnLinkCount=\"0\">\r\n"
      "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"800\" CY=\"600\"/>\r\n"
      "\t<Page name=\"P\">\r\n";
  // Replacing works in place, hence the copy for each twin. It also reaches into the inserted
  // settings, which therefore must not contain %1 themselves.
  text += QByteArray(component).replace("%1", "True");
  text += QByteArray(component).replace("%1", "False");
  text += "\t</Page>\r\n</Project>\r\n";
  return text;
}

// Laid out exactly as the writer saves it, with the same tabs, line ends, attribute order and
// escapes, because a test searches the saved file for these bytes. The second element leaves out
// the four levels and otherwise holds default alarm values. A change to the first element has to
// be repeated in fullFirst().
const QByteArray kFullSettings =
    "\t\t\t<ContactSettings Contact=\"1\" Record=\"True\" Alarms=\"True\" HighHigh=\"90\""
    " High=\"80.5\" Low=\"-5\" LowLow=\"-10\" Deadband=\"0.5\" OnDelayMs=\"250\" Priority=\"1\""
    " Message=\"Перегрев &amp; «давление»\" SuppressedByDesign=\"True\"/>\r\n"
    "\t\t\t<ContactSettings Contact=\"3\" Record=\"True\" Alarms=\"False\" Deadband=\"0\""
    " OnDelayMs=\"0\" Priority=\"2\" Message=\"\" SuppressedByDesign=\"False\"/>";

// The first element of kFullSettings as it should look in memory. The message holds a plain
// ampersand where the file has the escaped form.
ContactSetting fullFirst() {
  ContactSetting s;
  s.contact = 1;
  s.record = true;
  ContactAlarmLimits& a = s.alarm;
  a.enabled = true;
  a.highHigh = 90, a.high = 80.5, a.low = -5, a.lowLow = -10;
  a.deadband = 0.5, a.onDelayMs = 250, a.priority = 1;
  a.message = QStringLiteral("Перегрев & «давление»");
  a.suppressedByDesign = true;
  return s;
}

class ContactSettingsFileTest : public ProjectTest {
 protected:
  QString write(const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    // A non-fatal check, since googletest's fatal ones work only in functions returning void.
    EXPECT_TRUE(writeAll(path, bytes));
    return path;
  }
  QString save(const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(SaveProject(*frame, path));
    return path;
  }
  void reload(const QString& path) {
    // The old project and its state go first, so that what is compared after opening can only have
    // come from the file. A fatal failure in here leaves this function but not the calling test.
    frame->discardProject();
    projectState() = ProjectState{};
    ASSERT_TRUE(open(path));
  }
  // The journal's lines about contact settings, from entry `from` on.
  std::vector<QString> settingLines(std::size_t from = 0) const {
    std::vector<QString> lines;
    const auto& entries = frame->journalEntries();
    // The journal keeps growing across the projects opened in one test, so callers pass its
    // earlier size to skip old lines. The search text stops at a word stem and so matches
    // different endings of the word.
    for (std::size_t i = from; i < entries.size(); ++i)
      if (entries[i].text.contains(u"настройка контакт")) lines.push_back(entries[i].text);
    return lines;
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(ContactSettingsFileTest, AnOlderFileHasNoneAndIsSavedWithoutThem) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  for (int i = 0; i < common.recordCount(); ++i) EXPECT_TRUE(rec(i).contactSettings.empty()) << i;
  const QByteArray saved = readAll(save("old.sdx"));
  // Shows that components really were written, since an empty file would also pass the next check.
  EXPECT_TRUE(saved.contains("<Component "));
  EXPECT_FALSE(saved.contains("ContactSettings"));
  EXPECT_TRUE(settingLines().empty());
}

TEST_F(ContactSettingsFileTest, SettingsComeBackFromTheFileAndAfterASave) {
  ASSERT_TRUE(open(write("full.sdx", projectWith(kFullSettings))));
  ASSERT_EQ(common.recordCount(), 2);
  // Sets nothing but contact and record. The comparison holds because the file's remaining values
  // for contact 3, such as Priority 2 and Deadband 0, equal the defaults.
  ContactSetting third;
  third.contact = 3;
  third.record = true;
  for (int i : {0, 1}) {
    ASSERT_EQ(rec(i).contactSettings.entries().size(), 2u) << i;
    EXPECT_EQ(rec(i).contactSettings.of(1), fullFirst()) << i;
    EXPECT_EQ(rec(i).contactSettings.of(3), third) << i;
    // Contact 2 has no element in the file, and find() reports that with a null pointer.
    EXPECT_EQ(rec(i).contactSettings.find(2), nullptr);
  }
  EXPECT_TRUE(settingLines().empty());

  // Written as read, after the component's own attributes; a level not set has no attribute.
  const QByteArray saved = readAll(save("saved.sdx"));
  // Two matches, one per twin, each byte for byte equal to the input.
  EXPECT_EQ(saved.count(kFullSettings), 2) << saved.toStdString();
  EXPECT_EQ(saved.count("\">\r\n\t\t\t<ContactSettings Contact=\"1\""), 2);
  reload(dir.filePath(QStringLiteral("saved.sdx")));
  for (int i : {0, 1}) {
    EXPECT_EQ(rec(i).contactSettings.of(1), fullFirst()) << i;
    EXPECT_EQ(rec(i).contactSettings.of(3), third) << i;
  }
  // The dump shows them.
  const QString dump = app::dumpProject(session.session(), {});
  // Matched as text, so the order of the keys in the dump matters as well as their values.
  EXPECT_TRUE(
      dump.contains(QStringLiteral("\"contactSettings\":[{\"contact\":1,\"record\":true,"
                                   "\"alarms\":true,\"highHigh\":90,\"high\":80.5,")))
      << dump.toStdString();
}

TEST_F(ContactSettingsFileTest, ValuesThatDoNotReadAreJournalledAndTheRestLoads) {
  struct Case {
    const char* attributes;  // of a ContactSettings element naming contact 2 unless it says
    const char* journalled;  // in the journal line; null: nothing journalled
    bool kept;               // the setting of contact 2 is there, with its message
  };
  // A bad value costs just its own attribute, and the setting survives with the default. A bad
  // Contact costs the whole element, because nothing then says which contact it is for. 1e999 is
  // beyond the range of a double, and 99999999999 beyond that of a 32-bit integer.
  const Case cases[] = {
      {"Priority=\"7\"", "«7» атрибута Priority", true},
      {"Priority=\"x\"", "«x» атрибута Priority", true},
      {"High=\"abc\"", "«abc» атрибута High", true},
      {"High=\"inf\"", "«inf» атрибута High", true},
      {"LowLow=\"1e999\"", "атрибута LowLow", true},
      {"Deadband=\"-1\"", "«-1» атрибута Deadband", true},
      {"OnDelayMs=\"-5\"", "«-5» атрибута OnDelayMs", true},
      {"OnDelayMs=\"99999999999\"", "атрибута OnDelayMs", true},
      {"Record=\"yes\"", "«yes» атрибута Record", true},
      {"Colour=\"red\" Other=\"1\"", nullptr, true},  // unknown attributes: passed over
      {"Contact=\"0\"", "«0» атрибута Contact", false},
      {"Contact=\"101\"", "«101» атрибута Contact", false},
      {"Contact=\"x\"", "«x» атрибута Contact", false},
  };
  for (const Case& c : cases) {
    const QByteArray attributes(c.attributes);
    // Contact 2 is filled in unless the case names a contact itself. Priority="7" thus becomes an
    // element with Contact="2" Priority="7" Alarms="True" High="5" Message="m".
    const QByteArray contact = attributes.contains("Contact=") ? "" : "Contact=\"2\" ";
    const QByteArray element =
        "<ContactSettings " + contact + attributes +
        " Alarms=\"True\" High=\"5\" Message=\"m\"/><Unknown Contact=\"4\"/>";
    frame->discardProject();
    projectState() = ProjectState{};
    // Taken after the old project is discarded, so that the lines counted later come from this
    // opening alone.
    const std::size_t before = frame->journalEntries().size();
    ASSERT_TRUE(open(write("garbled.sdx", projectWith(element)))) << c.attributes;
    ASSERT_EQ(common.recordCount(), 2) << c.attributes;
    const std::vector<QString> lines = settingLines(before);
    for (int i : {0, 1}) {
      // The component itself loads whatever its settings hold.
      EXPECT_EQ(rec(i).caption, QStringLiteral("A"));
      EXPECT_TRUE(rec(i).hasLiveControl());
      const ContactSetting* s = rec(i).contactSettings.find(2);
      // Checks both directions: a kept setting must exist and a dropped one must not.
      ASSERT_EQ(s != nullptr, c.kept) << c.attributes;
      if (s) {
        EXPECT_EQ(s->alarm.message, QStringLiteral("m")) << c.attributes;
        // These are the defaults, and they hold for each kept case because the unreadable value
        // was not applied. The message and the enabled alarm come from attributes after the bad
        // one, so reading went on past it.
        EXPECT_EQ(s->alarm.priority, 2) << c.attributes;
        EXPECT_TRUE(s->alarm.enabled) << c.attributes;
        EXPECT_EQ(s->alarm.deadband, 0) << c.attributes;
        EXPECT_EQ(s->alarm.onDelayMs, 0) << c.attributes;
        EXPECT_FALSE(s->record) << c.attributes;
        EXPECT_FALSE(s->alarm.lowLow) << c.attributes;
      }
      // The unknown element beside the settings names contact 4 and must not be taken for a
      // setting.
      EXPECT_FALSE(rec(i).contactSettings.find(4)) << c.attributes;
    }
    if (!c.journalled) {
      EXPECT_TRUE(lines.empty()) << c.attributes;
      continue;
    }
    // Once per twin, naming the component.
    ASSERT_EQ(lines.size(), 2u) << c.attributes;
    EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.journalled))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"«A»")) << lines[0].toStdString();
  }
}

TEST_F(ContactSettingsFileTest, ASecondElementForOneContactIsJournalledAndTheFirstKept) {
  ASSERT_TRUE(open(write(
      "twice.sdx", projectWith("<ContactSettings Contact=\"2\" Record=\"True\"/>"
                               "<ContactSettings Contact=\"2\" Alarms=\"True\" High=\"1\"/>"))));
  const ContactSetting* s = rec(1).contactSettings.find(2);
  ASSERT_NE(s, nullptr);
  // Record set and alarms off is the first element alone. Overriding or merging with the second
  // would have enabled the alarm.
  EXPECT_TRUE(s->record);
  EXPECT_FALSE(s->alarm.enabled);
  EXPECT_EQ(settingLines().size(), 2u);
}

// Many bad elements cost the journal ten lines and one with the count of the rest.
TEST_F(ContactSettingsFileTest, ManyBadElementsAreJournalledTenTimesAndThenCounted) {
  QByteArray many;
  for (int i = 0; i < 1000; ++i) many += "<ContactSettings Contact=\"0\"/>";
  ASSERT_TRUE(open(write("many.sdx", projectWith(many))));
  const std::vector<QString> lines = settingLines();
  // Each twin writes ten single lines and one summary, so 2 × 11 = 22. The summary of the first
  // twin is at index 10 and counts 1000 - 10 = 990.
  ASSERT_EQ(lines.size(), 22u);  // per twin
  EXPECT_EQ(lines[10], QStringLiteral("Компонент QOV.TestBlock.1 «A»: настройка контактов: ещё 990 "
                                      "значений не читаются, не применено"));
  EXPECT_TRUE(rec(0).contactSettings.empty());
}

TEST_F(ContactSettingsFileTest, CopyAndPasteCarryTheSettings) {
  ASSERT_TRUE(open(write("full.sdx", projectWith(kFullSettings))));
  common.clearSelection();
  // One twin is selected, yet the copy must hold the settings twice: its partner is copied along
  // with it.
  common.select(1);
  QByteArray copy;
  ASSERT_TRUE(CopySelection(common, frame->workingFolder(), &copy));
  EXPECT_EQ(copy.count("<ContactSettings Contact=\"1\""), 2);
  // Reads from the same working folder the copy was written to. The pasted pair follows the two
  // originals as records 2 and 3.
  const PasteResult pasted =
      PasteClipboardFile(*frame, frame->workingFolder(), {pageTable().front().frame, false, {}});
  ASSERT_TRUE(pasted.pasted);
  ASSERT_EQ(common.recordCount(), 4);
  for (int i : {2, 3}) {
    // Pasted components get a new GUID, so they do not become twins of the originals. The settings
    // must still match, and record 0 serves for both because the original twins have equal ones.
    EXPECT_NE(rec(i).guid(), rec(0).guid());
    EXPECT_EQ(rec(i).contactSettings, rec(0).contactSettings) << i;
  }
}
