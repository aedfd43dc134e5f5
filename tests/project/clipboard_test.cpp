// Copy, paste and merge through real modules, views and files.

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <pugixml.hpp>
#include <set>

#include "automation/standarddispids.h"
#include "platform/stendorhome.h"
#include "project/clipboard.h"
#include "project/guidrenewal.h"
#include "project/merge.h"
#include "project/valueencoding.h"
#include "projectfixture.h"

using namespace project;

namespace {

class ClipboardTest : public testsupport::ProjectTest {
 protected:
  QString folder() const { return frame->workingFolder(); }
  PasteTarget firstPage(bool operatorShown, std::optional<QPoint> at = std::nullopt) {
    return {pageTable().front().frame, operatorShown, at};
  }
  static pugi::xml_document parse(const QByteArray& bytes) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    return doc;
  }
  static std::vector<std::string> names(const pugi::xml_node& root) {
    std::vector<std::string> n;
    for (pugi::xml_node c : root.children()) n.emplace_back(c.name());
    return n;
  }
  static QString text(const pugi::xml_node& n, const char* attribute) {
    return QString::fromUtf8(n.attribute(attribute).value());
  }
  static QString guidOf(const ComponentRecord& r) { return encoding::writeGuid(r.guid()); }
};

}  // namespace

// twins.sdx: 0, 1 operator twins of A and B; 2, 3, 4 design twins of A, B, C; 5 a group box;
// 6 the link A → B, 7 the link A → C.
TEST_F(ClipboardTest, CopyWritesOperatorThenDesignWithOneNewGuidAndOnlyLinksWithBothEnds) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  const struct {
    std::vector<int> selected;
    std::vector<std::string> elements;
  } cases[] = {
      // A selected operator twin brings its design twin after it; the link to B is half-copied.
      {{0}, {"Component", "Component"}},
      // A selected design twin still comes after its operator twin.
      {{2}, {"Component", "Component"}},
      // A and B: both twins each, then the one link between them (A → C has one end only).
      {{0, 1}, {"Component", "Component", "Component", "Component", "ConnectionLink"}},
      // A twin selected with its twin is copied once.
      {{0, 2}, {"Component", "Component"}},
  };
  for (const auto& c : cases) {
    common.clearSelection();
    for (int i : c.selected) common.select(i);
    QByteArray bytes;
    ASSERT_TRUE(CopySelection(common, folder(), &bytes));
    QFile file(folder() + QStringLiteral("copy.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    const pugi::xml_document doc = parse(bytes);
    const pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "CopyObjects");
    EXPECT_EQ(root.first_attribute(), pugi::xml_attribute());
    ASSERT_EQ(names(root), c.elements) << c.selected.front();
    const pugi::xml_node op = root.child("Component");
    const pugi::xml_node design = op.next_sibling("Component");
    EXPECT_EQ(text(op, "IsOperatorView"), QStringLiteral("True"));
    EXPECT_EQ(text(design, "IsOperatorView"), QStringLiteral("False"));
    EXPECT_EQ(text(op, "GUID"), text(design, "GUID"));
    EXPECT_NE(text(op, "GUID"), guidOf(rec(0)));
    if (const pugi::xml_node link = root.child("ConnectionLink")) {
      const pugi::xml_node b = design.next_sibling("Component");
      EXPECT_EQ(text(link, "firstCont_hostGUID"), text(op, "GUID"));
      EXPECT_EQ(text(link, "secondCont_hostGUID"), text(b, "GUID"));
      EXPECT_NE(text(link, "ownGUID"), guidOf(rec(6)));
      EXPECT_EQ(text(link, "firstContNum"), QStringLiteral("2"));
      EXPECT_EQ(text(link, "linkColor"), QString::number(rec(6).linkColor));
    }
  }
}

TEST_F(ClipboardTest, TwoPastesAreIndependentLinkedSetsEachOffsetByAFurther25) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  common.clearSelection();
  common.select(2);
  common.select(3);
  ASSERT_TRUE(CopySelection(common, folder()));

  std::vector<PasteResult> pastes;
  std::vector<int> counts;
  for (int n = 0; n < 2; ++n) {
    pastes.push_back(PasteClipboardFile(*frame, folder(), firstPage(false)));
    counts.push_back(pasteCount());
    ASSERT_TRUE(pastes.back().pasted);
  }
  EXPECT_EQ(counts[1], counts[0] + 1);
  EXPECT_EQ(pastes[0].firstRecord, 8);
  EXPECT_EQ(pastes[1].firstRecord, 13);
  ASSERT_EQ(common.recordCount(), 18);  // each paste: two twins of A and B, one link

  std::set<QString> guids;
  for (int i = 0; i < 8; ++i) guids.insert(guidOf(rec(i)));
  for (const PasteResult& p : pastes) {
    const int f = p.firstRecord;
    // Operator A, design A, operator B, design B, the link between the new design twins.
    EXPECT_EQ(rec(f).guid(), rec(f + 1).guid());
    EXPECT_TRUE(rec(f).isOperatorView);
    EXPECT_FALSE(rec(f + 1).isOperatorView);
    EXPECT_EQ(common.findTwin(f + 1), f);
    for (int i = f; i < f + 4; ++i) EXPECT_TRUE(rec(i).hasLiveControl()) << i;
    ASSERT_TRUE(rec(f + 4).isLink);
    EXPECT_EQ(rec(f + 4).link.firstHostGuid, rec(f + 1).guid());
    EXPECT_EQ(rec(f + 4).link.secondHostGuid, rec(f + 3).guid());
    for (int i : {f, f + 2, f + 4}) EXPECT_TRUE(guids.insert(guidOf(rec(i))).second) << i;
    // The design view was shown: its twins are the selection, the operator twins wait.
    EXPECT_EQ(p.shownView, (std::vector<int>{f + 1, f + 3}));
    EXPECT_EQ(p.otherView, (std::vector<int>{f, f + 2}));
  }
  EXPECT_EQ(common.selection(), pastes[1].shownView);
  for (int i = 0; i < 4; ++i) {
    const ComponentRecord& first = rec(pastes[0].firstRecord + i);
    const ComponentRecord& second = rec(pastes[1].firstRecord + i);
    EXPECT_EQ(second.rect.left - first.rect.left, 25) << i;
    // Down on the screen in both views: the design view counts y upwards.
    EXPECT_EQ(second.rect.top - first.rect.top, first.isOperatorView ? 25 : -25) << i;
  }
  EXPECT_EQ(rec(pastes[0].firstRecord + 1).rect.left, rec(2).rect.left + 25 * counts[0]);
  EXPECT_TRUE(projectState().modified);
}

// A single selection copies the standard properties too; the identities among them are this
// session's window handles and stay with the components that carry them.
TEST_F(ClipboardTest, APasteOfOneSelectedComponentGivesTheCopyIdentitiesOfItsOwn) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  auto ident = [&](int i, automation::DISPID dispid) {
    automation::Variant v;
    EXPECT_FALSE(automation::failed(
        automation::getProperty(rec(i).dispatch(), dispid, automation::VT_I4, v)));
    return static_cast<platform::HWND>(v.toInt());
  };
  auto expectPaired = [&](int op, int design, int line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ident(op, automation::dispid::uniqueIdent), rec(op).controlWindow());
    EXPECT_EQ(ident(design, automation::dispid::uniqueIdent), rec(design).controlWindow());
    EXPECT_EQ(rec(design).uniqueId(), rec(design).controlWindow());
    EXPECT_EQ(ident(op, automation::dispid::SecondIdent), rec(design).controlWindow());
    EXPECT_EQ(ident(design, automation::dispid::SecondIdent), rec(op).controlWindow());
    EXPECT_EQ(common.findTwin(design), op);
  };
  for (const int selected : {0, 2}) {  // the operator twin of A, its design twin
    common.clearSelection();
    common.select(selected);
    ASSERT_TRUE(CopySelection(common, folder()));
    const QByteArray copied = [&] {
      QFile f(folder() + QStringLiteral("copy.xml"));
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(copied.contains("SecondIdent=")) << "the copy carries the standard properties";
    const PasteResult p = PasteClipboardFile(*frame, folder(), firstPage(false));
    ASSERT_TRUE(p.pasted);
    expectPaired(p.firstRecord, p.firstRecord + 1, selected);
    expectPaired(0, 2, selected);
  }
}

TEST_F(ClipboardTest, APasteAtAPointPlacesTheShownInterfaceThereAndOffsetsTheOtherTwins) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  common.clearSelection();
  common.select(0);
  common.select(1);
  ASSERT_TRUE(CopySelection(common, folder()));
  for (const bool operatorShown : {true, false}) {
    const QPoint at(300, 200);
    const PasteResult p = PasteClipboardFile(*frame, folder(), firstPage(operatorShown, at));
    ASSERT_TRUE(p.pasted);
    const int f = p.firstRecord, count = pasteCount();
    const ComponentRecord &opA = rec(f), &designA = rec(f + 1), &opB = rec(f + 2),
                          &designB = rec(f + 3);
    if (operatorShown) {
      // A goes to the point, B keeps its place relative to A; the design twins move by 25 × n.
      EXPECT_EQ(opA.rect.left, 300);
      EXPECT_EQ(opA.rect.top, 200);
      EXPECT_EQ(opB.rect.left, 300 + rec(1).rect.left - rec(0).rect.left);
      EXPECT_EQ(opB.rect.top, 200 + rec(1).rect.top - rec(0).rect.top);
      EXPECT_EQ(designA.rect.left, rec(2).rect.left + 25 * count);
      EXPECT_EQ(designB.rect.top, rec(3).rect.top - 25 * count);
      EXPECT_EQ(p.shownView, (std::vector<int>{f, f + 2}));
    } else {
      EXPECT_EQ(designA.rect.left, 300);
      EXPECT_EQ(designA.rect.top, 200);
      EXPECT_EQ(designB.rect.left, 300 + rec(3).rect.left - rec(2).rect.left);
      EXPECT_EQ(designB.rect.top, 200 + rec(3).rect.top - rec(2).rect.top);
      EXPECT_EQ(opA.rect.left, rec(0).rect.left + 25 * count);
      EXPECT_EQ(opB.rect.top, rec(1).rect.top + 25 * count);
      EXPECT_EQ(p.shownView, (std::vector<int>{f + 1, f + 3}));
    }
  }
}

TEST_F(ClipboardTest, RenewalKeepsTwinsAndLinkEndsPairedAndGivesDanglingEndsAFreshGuid) {
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("renewed.tmp"));
  ASSERT_TRUE(RenewProjectGuids(*frame, fixture("twins.sdx"), target));
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const pugi::xml_document doc = parse(file.readAll());
  const pugi::xml_node root = doc.document_element();
  std::map<QString, int> components;  // renewed GUID → how many elements carry it
  for (pugi::xml_node page : root.children("Page"))
    for (pugi::xml_node c : page.children("Component")) ++components[text(c, "GUID")];
  EXPECT_EQ(components[QStringLiteral("not a guid")], 1);  // unreadable: left for the loader
  const QString oldA = QStringLiteral("{A0000000-0000-0000-0000-00000000000A}");
  EXPECT_EQ(components.count(oldA), 0u);
  std::vector<pugi::xml_node> links(root.children("ConnectionLink").begin(),
                                    root.children("ConnectionLink").end());
  ASSERT_EQ(links.size(), 5u);
  for (const pugi::xml_node& l : links) EXPECT_EQ(components.count(text(l, "ownGUID")), 0u);
  // The first four links name A first; A's twins carry the one GUID those ends were renewed to.
  const QString newA = text(links[0], "firstCont_hostGUID");
  EXPECT_EQ(components[newA], 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text(links[i], "firstCont_hostGUID"), newA) << i;
  EXPECT_EQ(components[text(links[1], "secondCont_hostGUID")], 2);  // B's twins
  // The end naming F, which no component carries, got a fresh GUID of its own.
  const QString newF = text(links[4], "firstCont_hostGUID");
  EXPECT_NE(newF, QStringLiteral("{F0000000-0000-0000-0000-00000000000F}"));
  EXPECT_EQ(components.count(newF), 0u);

  // The map pairs each old GUID with one new one, in the order met.
  GuidMap map;
  const platform::Guid a = *encoding::readGuid(oldA);
  const platform::Guid renewed = map.renewed(a);
  EXPECT_EQ(map.renewed(a), renewed);
  EXPECT_NE(renewed, a);
  EXPECT_EQ(map.pairs().size(), 1u);
}

TEST_F(ClipboardTest, MergeAddsARenewedCopyDropsItsDanglingLinkAndTakesTheMergedPath) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  projectState().projectPath = fixture("twins.sdx");
  ASSERT_EQ(common.recordCount(), 8);
  QTemporaryDir dir;
  const QString other = dir.filePath(QStringLiteral("other.sdx"));
  ASSERT_TRUE(QFile::copy(fixture("twins.sdx"), other));
  ASSERT_TRUE(MergeProjectFile(*frame, other, folder()));
  EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("compare.tmp")));
  EXPECT_EQ(projectState().projectPath, other);
  EXPECT_EQ(pageTable().size(), 4u);
  // The same eight records again (the link to the missing F is dropped), all with new GUIDs.
  ASSERT_EQ(common.recordCount(), 16);
  for (int i = 8; i < 16; ++i) {
    // No GUID of the merged part names a record of the open project, and links join merged ends.
    const platform::Guid& guid = rec(i).isLink ? rec(i).link.firstHostGuid : rec(i).guid();
    EXPECT_GE(common.findRecordByGuid(guid), 8) << i;
    if (rec(i).isLink) {
      EXPECT_GE(common.findRecordByGuid(rec(i).link.secondHostGuid), 8) << i;
    }
  }
  EXPECT_TRUE(rec(14).isLink);
  EXPECT_TRUE(rec(15).isLink);
  EXPECT_TRUE(projectState().modified);
}

TEST_F(ClipboardTest, UnreadableClipboardOrMergeFileShowsTheMessageAndAddsNothing) {
  ASSERT_TRUE(open(fixture("twins.sdx")));
  QFile broken(folder() + QStringLiteral("copy.xml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("<CopyObjects><Component");
  broken.close();
  const QString bad = fixture("truncated.sdx");
  platform::clearRecordedMessageBoxes();
  EXPECT_FALSE(PasteClipboardFile(*frame, folder(), firstPage(false)).pasted);
  projectState().projectPath = fixture("twins.sdx");
  const QString pathBefore = projectState().projectPath;
  EXPECT_FALSE(MergeProjectFile(*frame, bad, folder()));
  EXPECT_EQ(common.recordCount(), 8);
  // A merge that read nothing leaves the path alone: a save must not write over the bad file.
  EXPECT_EQ(projectState().projectPath, pathBefore);
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 2u);
  for (const auto& box : platform::recordedMessageBoxes())
    EXPECT_EQ(box.text, QStringLiteral("Ошибка открытия файла проекта. Ошибка открытия XML"));
  EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("compare.tmp")));
  EXPECT_FALSE(projectState().busy);

  // Nothing is pasted while the project runs, and without a page.
  common.clearSelection();
  common.select(0);
  ASSERT_TRUE(CopySelection(common, folder()));
  projectState().running = true;
  EXPECT_FALSE(PasteClipboardFile(*frame, folder(), firstPage(false)).pasted);
  projectState().running = false;
  EXPECT_FALSE(PasteClipboardFile(*frame, folder(), {}).pasted);
  EXPECT_EQ(common.recordCount(), 8);
}
