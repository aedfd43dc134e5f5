// Links to components kept for a missing module: read back as they were written, never in the
// runtime, and gone with either end.

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <pugixml.hpp>

#include "project/autosave.h"
#include "project/merge.h"
#include "project/projectwriter.h"
#include "project/valueencoding.h"
#include "project/xmlattributes.h"
#include "projectfixture.h"
#include "runtime/linkrules.h"

using namespace project;
using testsupport::ProjectTest;

namespace {

// The fixture's components and links.
const QString kA = QStringLiteral("{A1000000-0000-0000-0000-0000000000A1}");
const QString kB = QStringLiteral("{B2000000-0000-0000-0000-0000000000B2}");
const QString kG = QStringLiteral("{60000000-0000-0000-0000-000000000006}");  // QOV.Gone.1, twins
const QString kH = QStringLiteral("{70000000-0000-0000-0000-000000000007}");  // QOV.Missing.1

QString linkGuid(int n) {
  return QStringLiteral("{00000000-0000-0000-0000-0000000000C%1}").arg(n);
}

class KeptLinksTest : public ProjectTest {
 protected:
  static std::vector<XmlElement> linksOf(const XmlElement& project) {
    std::vector<XmlElement> links;
    for (const XmlElement& child : project.children)
      if (child.name == u"ConnectionLink") links.push_back(child);
    return links;
  }
  static std::vector<QString> ownGuids(const std::vector<XmlElement>& links) {
    std::vector<QString> guids;
    for (const XmlElement& l : links) guids.push_back(l.attribute(QStringLiteral("ownGUID")));
    return guids;
  }
  // The fixture's ConnectionLink element with the own GUID, as read (empty when unreadable).
  static XmlElement fixtureLink(int n) {
    pugi::xml_document input;
    input.load_file(fixture("kept-links.sdx").toUtf8().constData());
    return copiedElement(input.document_element().find_child_by_attribute(
        "ConnectionLink", "ownGUID", linkGuid(n).toUtf8().constData()));
  }
  int recordOf(const QString& guid, bool isOperator = false) {
    for (int i : common.recordsWithGuid(*encoding::readGuid(guid)))
      if (rec(i).isOperatorView == (isOperator ? 1 : 0)) return i;
    return -1;
  }
};

TEST_F(KeptLinksTest, LinksToMissingModulesSurviveASaveAndAReopenAsTheyWereRead) {
  const QString path = fixture("kept-links.sdx");
  ASSERT_TRUE(open(path));
  // The runtime sees only the link between the live A and B; no record stands for the others.
  int linkRecords = 0;
  for (int i = 0; i < common.recordCount(); ++i) linkRecords += rec(i).isLink;
  EXPECT_EQ(linkRecords, 1);
  EXPECT_EQ(common.keptLinks().size(), 3u);
  // The journal says what it always said of the missing modules, and counts the repeated link.
  EXPECT_EQ(journalTexts(),
            (std::vector<QString>{
                QStringLiteral("Компонент QOV.Gone.1 не загружен из проекта ") + path,
                QStringLiteral("Компонент QOV.Gone.1 не загружен из проекта ") + path,
                QStringLiteral("Компонент QOV.Missing.1 не загружен из проекта ") + path,
                QStringLiteral("Связи, повторяющие уже созданные, не загружены: 1")}));

  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.sdx"));
  ASSERT_TRUE(SaveProject(*frame, first));
  pugi::xml_document saved;
  ASSERT_TRUE(saved.load_file(first.toUtf8().constData()));
  const XmlElement project = copiedElement(saved.document_element());
  const std::vector<XmlElement> links = linksOf(project);
  // The live link as the writer makes it (a new own GUID), then the kept ones as read: the one
  // repeating C2 and the one to a component nobody has are not brought back.
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].attribute(QStringLiteral("firstCont_hostGUID")), kA);
  EXPECT_EQ(links[0].attribute(QStringLiteral("linkColor")), QStringLiteral("32768"));
  for (int n : {2, 3, 4}) EXPECT_EQ(links[n - 1].attributes, fixtureLink(n).attributes) << n;
  EXPECT_EQ(project.attribute(QStringLiteral("ConnLinkCount")), QStringLiteral("4"));
  EXPECT_EQ(project.attribute(QStringLiteral("ComponentCount")), QStringLiteral("5"));
  // Byte for byte, unknown attribute and lower-case GUID text included.
  QFile file(first);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains(
      "\t<ConnectionLink ownGUID=\"{00000000-0000-0000-0000-0000000000C4}\" firstContNum=\"1\" "
      "firstCont_hostGUID=\"{70000000-0000-0000-0000-000000000007}\" secondContNum=\"3\" "
      "secondCont_hostGUID=\"{b2000000-0000-0000-0000-0000000000b2}\" linkColor=\"16711680\" "
      "isVertical=\"False\" Bend=\"12\"/>\r\n"));

  // Autosave writes them alike (it differs from a save only in the name, but it is what keeps the
  // editor's work when nobody saves).
  QDir().mkpath(frame->configFolder());
  ASSERT_EQ(Autosave(*frame, frame->configFolder()), AutosaveOutcome::Saved);
  pugi::xml_document autosaved;
  ASSERT_TRUE(autosaved.load_file(
      autosaveWrittenFile(frame->configFolder(), projectState().projectPath).toUtf8().constData()));
  const std::vector<XmlElement> autosavedLinks =
      linksOf(copiedElement(autosaved.document_element()));
  ASSERT_EQ(autosavedLinks.size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(autosavedLinks[i].attributes, links[i].attributes) << i;

  // Opened again and saved again, the same links come back.
  frame->discardProject();
  ASSERT_TRUE(open(first));
  EXPECT_EQ(common.keptLinks().size(), 3u);
  const std::vector<XmlElement> again = linksOf(buildProjectDocument(*frame));
  ASSERT_EQ(again.size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(again[i].attributes, links[i].attributes) << i;
  EXPECT_EQ(again[0].attribute(QStringLiteral("secondCont_hostGUID")), kB);

  // Closing the project forgets them.
  frame->discardProject();
  EXPECT_TRUE(common.keptLinks().empty());
}

// Whatever takes an end away takes its kept links too: the file never names a component it lacks.
TEST_F(KeptLinksTest, AKeptLinkGoesWithEitherOfItsEnds) {
  struct Case {
    const char* what;
    std::function<void()> remove;
    std::vector<int> kept;     // own GUIDs (C…) still held
    std::vector<int> written;  // and written
  };
  const std::vector<Case> cases = {
      {"the live end deleted",
       [this] {
         common.selectOnly(recordOf(kA));
         runtime::DeleteSelection(common);
       },
       {3, 4},
       {3, 4}},
      {"the other live end deleted",
       [this] {
         common.selectOnly(recordOf(kB));
         runtime::DeleteSelection(common);
       },
       {2, 3},
       {2, 3}},
      {"both twins of a kept end removed, as closing its page does",
       [this] {
         common.neutralise(recordOf(kG, true));
         common.neutralise(recordOf(kG, false));
       },
       {4},
       {4}},
      {"one twin of a kept end removed",
       [this] { common.neutralise(recordOf(kG, true)); },
       {2, 3, 4},
       {2, 3, 4}},
      // Still in the table but on no page: not written, so neither are its links.
      {"an end on no page", [this] { rec(recordOf(kH)).hostView = nullptr; }, {2, 3, 4}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame->discardProject();
    ASSERT_TRUE(open(fixture("kept-links.sdx")));
    c.remove();
    std::vector<QString> kept;
    for (const KeptLink& k : common.keptLinks())
      kept.push_back(k.element->attribute(QStringLiteral("ownGUID")));
    std::vector<QString> expectedKept, expectedWritten;
    for (int n : c.kept) expectedKept.push_back(linkGuid(n));
    for (int n : c.written) expectedWritten.push_back(linkGuid(n));
    EXPECT_EQ(kept, expectedKept);
    const XmlElement project = buildProjectDocument(*frame);
    std::vector<QString> written = ownGuids(linksOf(project));
    // The live link A–B, when both are left, comes first with a new own GUID.
    const bool liveLink = recordOf(kA) >= 0 && recordOf(kB) >= 0;
    if (liveLink) written.erase(written.begin());
    EXPECT_EQ(written, expectedWritten);
    EXPECT_EQ(project.attribute(QStringLiteral("ConnLinkCount")),
              QString::number(expectedWritten.size() + (liveLink ? 1 : 0)));
  }
}

TEST_F(KeptLinksTest, AMergedCopyKeepsItsKeptLinksUnderTheRenewedGuids) {
  ASSERT_TRUE(open(fixture("kept-links.sdx")));
  QTemporaryDir dir;
  const QString other = dir.filePath(QStringLiteral("other.sdx"));
  ASSERT_TRUE(QFile::copy(fixture("kept-links.sdx"), other));
  ASSERT_TRUE(MergeProjectFile(*frame, other, frame->workingFolder()));
  ASSERT_EQ(common.keptLinks().size(), 6u);
  for (const KeptLink& k :
       std::vector<KeptLink>(std::next(common.keptLinks().begin(), 3), common.keptLinks().end())) {
    for (const platform::Guid& end : {k.firstHostGuid, k.secondHostGuid}) {
      const QString text = encoding::writeGuid(end);
      EXPECT_TRUE(text != kA && text != kB && text != kG && text != kH) << text.toStdString();
      EXPECT_FALSE(common.recordsWithGuid(end).empty()) << text.toStdString();
    }
  }
  EXPECT_EQ(linksOf(buildProjectDocument(*frame)).size(), 8u);
}

// A copy names a kept component by the copy's GUID, everything else as read; a save keeps even
// the GUID's text.
TEST_F(KeptLinksTest, AKeptElementWrittenUnderAnotherGuidTakesThatGuid) {
  ASSERT_TRUE(open(fixture("kept-links.sdx")));
  const int h = recordOf(kH);
  ASSERT_TRUE(rec(h).keptElement);
  const QString renewed = QStringLiteral("{12345678-0000-0000-0000-00000000ABCD}");
  XmlElement copy, own;
  ASSERT_TRUE(WriteComponentElement(common, copy, h, renewed));
  ASSERT_TRUE(WriteComponentElement(common, own, h, kH.toLower()));
  EXPECT_EQ(copy.attribute(QStringLiteral("GUID")), renewed);
  EXPECT_EQ(own.attributes, rec(h).keptElement->attributes);
  std::vector<std::pair<QString, QString>> rest = copy.attributes;
  rest[0].second = kH;
  EXPECT_EQ(rest, rec(h).keptElement->attributes);
}

}  // namespace
