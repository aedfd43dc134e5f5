// Closing a page: its components, group boxes and the links at them leave the project, the
// surviving ends hear of it, and the next save writes only what is left.

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "app/pagearea.h"
#include "app/pagetabs.h"
#include "platform/messagebox.h"
#include "project/projectfixture.h"
#include "project/projectwriter.h"
#include "savedproject.h"
#include "views/childframe.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"

using namespace project;
using testsupport::WindowProjectTest;

namespace {

const QString kA = QStringLiteral("{A0000000-0000-0000-0000-0000000000A1}");
const QString kD = QStringLiteral("{D0000000-0000-0000-0000-0000000000D1}");
const QString kB = QStringLiteral("{B0000000-0000-0000-0000-0000000000B2}");
const QString kC = QStringLiteral("{C0000000-0000-0000-0000-0000000000C2}");
const QString kFirstGroup = QStringLiteral("{E0000000-0000-0000-0000-0000000000E1}");
const QString kQuestion = QStringLiteral("Вы действительно хотите удалить страницу из проекта ?");

class PageCloseTest : public WindowProjectTest {
 protected:
  // twopages.sdx: "Первая" holds A (both twins), D and a group box, A → D; "Вторая" holds B (both
  // twins), C and a group box, B → C; and A → B runs between the pages.
  void openTwoPages() {
    ASSERT_TRUE(open(fixture("twopages.sdx")));
    ASSERT_EQ(pageTable().size(), 2u);
    ASSERT_EQ(common.linkCount(), 3);
  }
  views::CChildFrame* page(size_t index) {
    return dynamic_cast<views::CChildFrame*>(pageTable().at(index).frame);
  }
  // The close button of the page's tab.
  void closeByTab(views::CChildFrame* which) {
    frame->pageArea().setCurrentPage(which);
    frame->pageArea().tabs()->onCloseClicked();
    QApplication::processEvents();  // the notices posted to the components
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed frame
  }
  int questionsAsked() const {
    int n = 0;
    for (const auto& box : platform::recordedMessageBoxes()) n += box.text == kQuestion;
    return n;
  }
  testsupport::SavedProject saveAndRead() {
    const QString path = m_dir.filePath(QStringLiteral("saved.sdx"));
    EXPECT_TRUE(SaveProject(*frame, path));
    return testsupport::readSavedProject(path);
  }
  // Records of live controls, in table order, as "caption (operator)".
  std::vector<QString> liveComponents() {
    std::vector<QString> names;
    for (int i = 0; i < common.recordCount(); ++i)
      if (rec(i).hasLiveControl())
        names.push_back(rec(i).caption + (rec(i).isOperatorView ? QStringLiteral(" (op)") : ""));
    return names;
  }
  bool hostedByALivePage(const ComponentRecord& r) {
    for (const PageRecord& p : pageTable())
      if (r.hostView == p.frame->designView() || r.hostView == p.frame->operatorView()) return true;
    return false;
  }
  QTemporaryDir m_dir;
};

}  // namespace

TEST_F(PageCloseTest, APageOfComponentsGoesUnaskedWithItsLinksAndOnlyTheRestIsSaved) {
  openTwoPages();
  automation::putProperty(probeDispatch(), 10, automation::Variant::boolean(true));
  platform::clearRecordedMessageBoxes();
  closeByTab(page(1));

  EXPECT_EQ(questionsAsked(), 0);
  ASSERT_EQ(pageTable().size(), 1u);
  EXPECT_EQ(pageTable()[0].name, QStringLiteral("Первая"));
  EXPECT_EQ(frame->pageArea().tabs()->count(), 1);
  EXPECT_EQ(frame->activePage(), page(0));
  EXPECT_EQ(liveComponents(), (std::vector<QString>{"A (op)", "A", "D"}));
  EXPECT_EQ(common.linkCount(), 1);
  EXPECT_EQ(common.findRecordByGuid(*platform::Guid::parse(kB)), -1);
  EXPECT_EQ(common.findRecordByGuid(*platform::Guid::parse(kC)), -1);
  EXPECT_TRUE(projectState().modified);
  // Every record still naming a view names one of a page that is there.
  for (int i = 0; i < common.recordCount(); ++i)
    EXPECT_TRUE(!rec(i).hostView || hostedByALivePage(rec(i))) << "record " << i;
  // A's output lost its link to B; D's link stayed.
  const QString log = callLog();
  EXPECT_TRUE(log.contains(QStringLiteral("LinkRemoved 2 A"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral(" D"))) << log.toStdString();

  const testsupport::SavedProject saved = saveAndRead();
  ASSERT_TRUE(saved.readable);
  ASSERT_EQ(saved.pages.size(), 1u);
  EXPECT_EQ(saved.pages[0].name, QStringLiteral("Первая"));
  EXPECT_EQ(saved.guids(), (std::vector<QString>{kA, kA, kD, kFirstGroup}));
  EXPECT_EQ(saved.links, (std::vector<QString>{kA + " -> " + kD}));
  EXPECT_EQ(saved.connLinkCount, 1);
  // The removed records keep their slots, and the count of non-link records counts them.
  EXPECT_EQ(saved.componentCount, common.recordCount() - common.linkCount());

  frame->discardProject();
  ASSERT_TRUE(open(m_dir.filePath(QStringLiteral("saved.sdx"))));
  EXPECT_EQ(pageTable().size(), 1u);
  EXPECT_EQ(liveComponents(), (std::vector<QString>{"A (op)", "A", "D"}));
  EXPECT_EQ(common.linkCount(), 1);

  // The last page goes too: no page is current any more, and the records stay as slots.
  const int records = common.recordCount();
  projectState().modified = false;  // no save question first
  closeByTab(page(0));
  EXPECT_TRUE(pageTable().empty());
  EXPECT_EQ(frame->activePage(), nullptr);
  EXPECT_EQ(views::CChildFrame::currentPage(), nullptr);
  EXPECT_EQ(common.recordCount(), records);
  EXPECT_TRUE(liveComponents().empty());
  const testsupport::SavedProject empty = saveAndRead();
  EXPECT_TRUE(empty.pages.empty());
  EXPECT_TRUE(empty.links.empty());
}

// A page that shows no component asks first (a page of group boxes only, too); while the project
// runs no page goes.
TEST_F(PageCloseTest, TheQuestionAndTheRunDecideWhetherThePageGoes) {
  const struct {
    const char* what;
    bool running;
    bool groupBoxPage;  // the page closed: a third page holding one group box, else "Вторая"
    std::deque<int> answers;
    int questions;
    bool removed;
  } cases[] = {
      {"running", true, false, {}, 0, false},
      {"running, empty page", true, true, {}, 0, false},
      {"cancelled", false, true, {platform::IDCANCEL}, 1, false},
      {"confirmed", false, true, {platform::IDOK}, 1, true},
  };
  for (const auto& c : cases) {
    frame->discardProject();
    projectState() = ProjectState{};
    openTwoPages();
    views::CChildFrame* third = frame->newPage();
    const int box = third->design()->createGroupBox(platform::Guid::create());
    const int records = common.recordCount();
    const std::vector<QString> live = liveComponents();
    projectState().running = c.running;
    platform::clearRecordedMessageBoxes();
    platform::scriptMessageBoxAnswers(c.answers);
    closeByTab(c.groupBoxPage ? third : page(1));
    projectState().running = false;

    EXPECT_EQ(questionsAsked(), c.questions) << c.what;
    if (c.questions > 0) {
      const platform::MessageBoxRecord& asked = platform::recordedMessageBoxes().back();
      EXPECT_EQ(asked.caption, QStringLiteral("Внимание")) << c.what;
      EXPECT_EQ(asked.flags, platform::MB_OKCANCEL | platform::MB_ICONWARNING) << c.what;
    }
    EXPECT_EQ(pageTable().size(), c.removed ? 2u : 3u) << c.what;
    EXPECT_EQ(common.recordCount(), records) << c.what;  // slots stay, whatever happens
    EXPECT_EQ(liveComponents(), live) << c.what;
    EXPECT_EQ(rec(box).progId,
              c.removed ? QStringLiteral("DeletedGroupBox") : QStringLiteral("GroupBox"))
        << c.what;
    const testsupport::SavedProject saved = saveAndRead();
    EXPECT_EQ(saved.pages.size(), c.removed ? 2u : 3u) << c.what;
    // The two pages of the file, and the third page's group box while it stays.
    EXPECT_EQ(saved.guids().size(), c.removed ? 8u : 9u) << c.what;
    EXPECT_EQ(saved.links.size(), 3u) << c.what;
  }
  platform::scriptMessageBoxAnswers({});
}
