// What the loader and the writer do with elements they cannot use, with hostile values, and with
// records whose control is missing: nothing vanishes without a word, nothing is lost on a save.

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <climits>
#include <cstring>
#include <pugixml.hpp>

#include "project/projectwriter.h"
#include "project/xmlattributes.h"
#include "projectfixture.h"

using namespace project;
using testsupport::ProjectTest;

namespace {

// The CLSID is the one the fixture's probe control is created from, so a component carrying this
// pair can be created. When a test sees such a component skipped, the cause lies in its other
// attributes.
constexpr const char* kBlock =
    "ProgID=\"QOV.TestBlock.1\" CLSID=\"{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}\"";

// Tests here write a one-page project as text, open it through the fixture, and then look at the
// records, the journal or the document the writer builds. Attributes for the page's own tag go
// into pageAttributes before openProject, which pastes them in as they stand.
class LoaderRobustnessTest : public ProjectTest {
 protected:
  // Opens a project whose first page holds `components` (Component elements) and which ends with
  // `links` (ConnectionLink elements).
  bool openProject(const QString& components, const QString& links = {}) {
    const QString text = QStringLiteral("<Project ProjectXMLVersion=\"1.1\"><Page name=\"P\" ") +
                         pageAttributes + u'>' + components + QStringLiteral("</Page>") + links +
                         QStringLiteral("</Project>");
    const QString path = dir.filePath(QStringLiteral("p.sdx"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.toUtf8());
    // Closed before opening, since bytes still buffered in the QFile would be absent from the file
    // the loader reads.
    f.close();
    return open(path);
  }
  // The caller's attributes come first, then the block's names, then rest. Nothing is escaped, so
  // both arguments must already be valid XML attribute text; the first is read as Latin-1 and the
  // second as UTF-8.
  static QString component(const char* guidAndView, const char* rest = "") {
    return QStringLiteral("<Component ") + QString::fromLatin1(guidAndView) + u' ' +
           QString::fromLatin1(kBlock) + u' ' + QString::fromUtf8(rest) + QStringLiteral("/>");
  }
  // The saved Component elements of the first page.
  std::vector<XmlElement> savedComponents() {
    // The document is built in memory and no file is written, yet missing modules are reported in
    // a message box just as for a save. A test that counts boxes has to clear the recorded ones
    // before calling this.
    const XmlElement doc = buildProjectDocument(*frame);
    for (const XmlElement& child : doc.children)
      if (child.name == u"Page") return child.children;
    return {};
  }
  std::vector<app::JournalEntry> entriesContaining(const QString& part) const {
    std::vector<app::JournalEntry> found;
    for (const auto& e : frame->journalEntries())
      if (e.text.contains(part)) found.push_back(e);
    return found;
  }

  QTemporaryDir dir;
  QString pageAttributes;
};

}  // namespace

// IsOperatorView must be spelt exactly: a lower-case true, an absent attribute and an empty one
// are refused alike, and the entry names the attribute. An unreadable GUID is refused for either
// view. Skipping a component does not fail the open, it just leaves no record.
TEST_F(LoaderRobustnessTest, EverySkippedComponentIsJournalledOnceWithItsProgIdAndCaption) {
  struct Case {
    const char* element;
    const char* why;
  };
  const Case cases[] = {
      {"GUID=\"{A0000000-0000-0000-0000-00000000000A}\" IsOperatorView=\"true\" Caption=\"lower\"",
       "IsOperatorView"},
      {"GUID=\"{A0000000-0000-0000-0000-00000000000A}\" Caption=\"no view\"", "IsOperatorView"},
      {"GUID=\"{A0000000-0000-0000-0000-00000000000A}\" IsOperatorView=\"\" Caption=\"empty\"",
       "IsOperatorView"},
      {"GUID=\"not a guid\" IsOperatorView=\"True\" Caption=\"bad operator\"", "GUID"},
      {"GUID=\"{A0000000\" IsOperatorView=\"False\" Caption=\"bad design\"", "GUID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    frame->discardProject();
    // Counted from here because one host serves all the cases, so entries from earlier ones must
    // not matter.
    const size_t before = frame->journalEntries().size();
    ASSERT_TRUE(openProject(component(c.element)));
    EXPECT_EQ(common.recordCount(), 0);
    ASSERT_EQ(frame->journalEntries().size(), before + 1);
    const app::JournalEntry& e = frame->journalEntries().back();
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.code, testsupport::kErrorCode);
    EXPECT_TRUE(e.text.contains(QStringLiteral("QOV.TestBlock.1"))) << e.text.toStdString();
    // Caption=" is 9 characters long, so the pointer lands on the value, and chopped(1) drops the
    // closing quote: Caption="lower" gives lower. This works because Caption is the last attribute
    // of every case; a new case has to keep it last.
    const QString caption = QString::fromUtf8(std::strstr(c.element, "Caption=\"") + 9).chopped(1);
    EXPECT_TRUE(e.text.contains(caption)) << e.text.toStdString();
    EXPECT_TRUE(e.text.contains(QString::fromLatin1(c.why))) << e.text.toStdString();
  }
}

// Four identical links give one link record and three refusals, hence an entry ending in ": 3".
TEST_F(LoaderRobustnessTest, RefusedDuplicateLinksAreSummedUpInOneEntry) {
  const QString link = QStringLiteral(
      "<ConnectionLink firstContNum=\"2\" firstCont_hostGUID=\"{A0000000-0000-0000-0000-"
      "00000000000A}\" secondContNum=\"1\" secondCont_hostGUID=\"{B0000000-0000-0000-0000-"
      "00000000000B}\"/>");
  ASSERT_TRUE(openProject(component("GUID=\"{A0000000-0000-0000-0000-00000000000A}\" "
                                    "IsOperatorView=\"False\"") +
                              component("GUID=\"{B0000000-0000-0000-0000-00000000000B}\" "
                                        "IsOperatorView=\"False\""),
                          link.repeated(4)));
  int links = 0;
  for (int i = 0; i < common.recordCount(); ++i) links += rec(i).isLink;
  EXPECT_EQ(links, 1);
  const auto summary = entriesContaining(QStringLiteral("Связи"));
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_TRUE(summary[0].text.endsWith(QStringLiteral(": 3"))) << summary[0].text.toStdString();
  // The summary is the whole journal: there is no entry per refused link, and the two components
  // loaded without complaint.
  EXPECT_EQ(frame->journalEntries().size(), 1u);
}

// The four sides are non-zero and all different, so any value carried over from the file into the
// record or back into the saved page would show up.
TEST_F(LoaderRobustnessTest, APagesRectangleOnlyPlacesTheFrameAndIsSavedAsZeros) {
  pageAttributes = QStringLiteral("Top=\"10\" Bottom=\"300\" Left=\"20\" Right=\"420\"");
  ASSERT_TRUE(openProject({}));
  ASSERT_EQ(pageTable().size(), 1u);
  const PageRecord& page = pageTable()[0];
  EXPECT_EQ(std::vector<int>({page.left, page.top, page.right, page.bottom}),
            std::vector<int>({0, 0, 0, 0}));
  const XmlElement doc = buildProjectDocument(*frame);
  for (const XmlElement& p : doc.children) {
    if (p.name != u"Page") continue;
    for (const char* side : {"Top", "Bottom", "Left", "Right"})
      EXPECT_EQ(p.attribute(QString::fromLatin1(side)), QStringLiteral("0")) << side;
  }
}

// An absent GroupColor and an empty one both fall back to the default, while a readable number
// such as 5 is taken as it is.
TEST_F(LoaderRobustnessTest, AGroupBoxWithoutAColourKeepsTheGroupBoxCommandsColour) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"", kDefaultGroupColour}, {"GroupColor=\"\"", kDefaultGroupColour}, {"GroupColor=\"5\"", 5}};
  for (const auto& [attribute, colour] : cases) {
    SCOPED_TRACE(attribute);
    frame->discardProject();
    // Written out rather than built with component(), which would add the test block's ProgID
    // beside GroupBox.
    ASSERT_TRUE(openProject(QStringLiteral("<Component GUID=\"{D0000000-0000-0000-0000-"
                                           "00000000000D}\" ProgID=\"GroupBox\" "
                                           "IsOperatorView=\"False\" ") +
                            QString::fromLatin1(attribute) + QStringLiteral("/>")));
    ASSERT_EQ(common.recordCount(), 1);
    EXPECT_EQ(rec(0).groupColor, colour);
  }
  // Pins the number itself; the cases above compare with the constant by name and would follow any
  // change to it.
  EXPECT_EQ(kDefaultGroupColour, 0x3CDCDCu);
}

// The component stands between two others that do load, so the test also shows that it keeps its
// place in the page when saved. Its attributes must match in order as well as in value, and its
// child element must survive too.
TEST_F(LoaderRobustnessTest, AComponentWithoutItsModuleIsSavedAsItWasRead) {
  ASSERT_TRUE(open(fixture("missing-module.sdx")));
  pugi::xml_document input;
  ASSERT_TRUE(input.load_file(fixture("missing-module.sdx").toUtf8().constData()));
  // Taken from the input with pugixml directly, so that the expectation does not depend on what
  // the loader made of it.
  const XmlElement expected =
      copiedElement(input.document_element().child("Page").find_child_by_attribute(
          "Component", "ProgID", "QOV.Gone.1"));
  ASSERT_EQ(expected.children.size(), 1u);
  // Drops what opening the project reported, leaving just the box raised while the document is
  // built.
  platform::clearRecordedMessageBoxes();
  const std::vector<XmlElement> saved = savedComponents();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1].attributes, expected.attributes);
  ASSERT_EQ(saved[1].children.size(), 1u);
  EXPECT_EQ(saved[1].children[0].name, QStringLiteral("Extra"));
  EXPECT_EQ(saved[1].children[0].attributes, expected.children[0].attributes);
  // The user still learns that its module is missing.
  const auto& boxes = platform::recordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(
      boxes[0].text.startsWith(QStringLiteral("Не установлены модули компонентов: QOV.Gone.1.")));
  // The component created from another class than its ProgID names keeps that class.
  EXPECT_EQ(saved[2].attribute(QStringLiteral("CLSID")),
            QStringLiteral("{5E1D7C3B-9B2F-4C61-8D4E-1A2B3C4D5E70}"));
  EXPECT_EQ(saved[0].attribute(QStringLiteral("CLSID")),
            QStringLiteral("{5E1D7C3A-9B2F-4C61-8D4E-1A2B3C4D5E6F}"));
}

// The limit applies to position and size before they are added up. For the operator twin, left
// -10^6 plus width 10^6 gives right 0, and top -10^6 plus height -10^6 gives bottom -2·10^6.
// Clamping first is what keeps these sums inside an int.
TEST_F(LoaderRobustnessTest, HostileGeometryIsClampedAndEveryStepStaysDefined) {
  ASSERT_TRUE(open(fixture("hostile-geometry.sdx")));
  ASSERT_EQ(common.recordCount(), 3);
  // Operator twin: (INT_MIN, INT_MIN, INT_MAX wide, INT_MIN high) read as ±10^6.
  EXPECT_EQ(rec(0).rect, (IntRect{-kGeometryLimit, -kGeometryLimit, 0, -2 * kGeometryLimit}));
  // Design twin: Top INT_MIN is negated after clamping; 2^40 reads as 0, the default size.
  EXPECT_EQ(rec(1).rect,
            (IntRect{kGeometryLimit, kGeometryLimit, kGeometryLimit + 62, kGeometryLimit + 52}));
  // A rectangle that got extreme values some other way saves with defined arithmetic.
  rec(1).rect = IntRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  // The exact results do not fit an int: negating INT_MIN gives 2147483648, and INT_MAX - INT_MIN
  // gives 4294967295. Both are therefore written as the largest int, 2147483647.
  const std::vector<XmlElement> saved = savedComponents();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1].attribute(QStringLiteral("Top")), QStringLiteral("2147483647"));
  EXPECT_EQ(saved[1].attribute(QStringLiteral("Width")), QStringLiteral("2147483647"));
}

// The decision has two stages. The file's own name decides whether it is accepted, and folder
// names on the way do not count; after that the content decides whether it is loaded. A path can
// thus be accepted and still fail, as one that does not exist does.
TEST_F(LoaderRobustnessTest, OnlyProjectFileNamesAreOpenedAndFailuresSayWhy) {
  const QString good = dir.filePath(QStringLiteral("good.sdx"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), good));
  // The writer keeps a name that contains ".sdx" as it is, so it writes "good.sdx.bak".
  ASSERT_TRUE(open(good));
  const QString backup = good + QStringLiteral(".bak");
  ASSERT_TRUE(SaveProject(*frame, backup));
  ASSERT_TRUE(QFile::exists(backup));
  // The backup was saved from this same project, so loading either file must give this number of
  // records.
  const int records = common.recordCount();
  // A project file in a folder named like one is no project file by its name.
  QDir().mkpath(dir.filePath(QStringLiteral("d.sdx")));
  const QString inProjectFolder = dir.filePath(QStringLiteral("d.sdx/notes.txt"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), inProjectFolder));
  struct Case {
    QString path;
    bool accepted, loaded;
  };
  const Case cases[] = {
      {good, true, true},
      {backup, true, true},
      {inProjectFolder, false, false},
      {dir.filePath(QStringLiteral("d.sdx/../../dev/zero")), false, false},
      {dir.filePath(QStringLiteral("missing.scfg")), true, false},
      {dir.path() + QStringLiteral("/.tmp"), true, false},  // a directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    frame->discardProject();
    // Called directly instead of through the fixture's open, which returns a single bool and would
    // hide the reason and the difference between accepted and loaded.
    const OpenOutcome outcome = OpenProjectFile(*frame, c.path);
    EXPECT_EQ(outcome.accepted, c.accepted);
    EXPECT_EQ(outcome.loaded, c.loaded);
    EXPECT_EQ(outcome.reason.isEmpty(), c.loaded) << outcome.reason.toStdString();
    if (c.loaded) {
      EXPECT_EQ(common.recordCount(), records);
    }
    QString reason;
    // The check made without opening has to agree with the real open for each path, including the
    // ones refused by name.
    EXPECT_EQ(isReadableProjectFile(c.path, reason), c.loaded) << reason.toStdString();
  }
}
