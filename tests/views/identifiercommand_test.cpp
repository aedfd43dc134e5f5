// Command 1034 through real page views: the identifier asked for in the main frame's script holder
// reaches both twins of a placed component, from either view.

#include <functional>
#include <optional>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "component_base/scriptholder.h"
#include "platform/messages.h"
#include "project/libraryentry.h"
#include "script/scriptui.h"
#include "views/childframe.h"
#include "views/contextmenu.h"
#include "views/identifiercommand.h"
#include "views/stendor2view.h"
#include "views/stendor2viewoperate.h"
#include "viewsfixture.h"

using namespace views;
using automation::Variant;

namespace {

// Answers every input box with a typed text, or cancels it (nullopt).
struct TypingUi : script::ScriptUi {
  // Notes the question before anything else, then runs the hook while the caller is still waiting,
  // and only then answers. Code in the hook therefore sees the state of a command whose input box
  // is open.
  std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                  const QString& text) override {
    asked.push_back(prompt + u'|' + title + u'|' + text);
    if (whileAsking) whileAsking();
    return answer;
  }
  int msgBox(const QString&, unsigned, const QString&) override { return 1; }
  std::optional<QString> answer;
  std::vector<QString> asked;
  std::function<void()> whileAsking;
};

// Places one selector with both twins and replaces the script user interface, so that the command
// runs through the real script holder without a dialog on screen.
class IdentifierCommandTest : public testsupport::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // The script control's module has to be registered before the holder can be created, and the
    // command asks its question through that holder.
    ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_SCRIPT_CONTROL_MODULE)),
              automation::S_OK);
    ASSERT_TRUE(component_base::frameScriptHolder().create(0));
    script::setDefaultScriptUi(&ui);
    frame = std::make_unique<CChildFrame>(session);
    frame->resize(800, 600);
    project::LibraryEntry entry;
    entry.inOperate = entry.inDesign = true;
    entry.progId = QStringLiteral("QOV.Selector.1");
    entry.clsid = *platform::Guid::parse(u"{5A1C0001-7D3E-4B8A-9C21-0F5E3A6B7C01}");
    // The operator view returns the index of its own twin. The design twin is then found as the
    // other record with the same GUID.
    operatorRecord = frame->operate()->placeComponent(entry, QPoint(100, 100));
    ASSERT_GE(operatorRecord, 0);
    for (int r : common.recordsWithGuid(common.record(operatorRecord).guid()))
      if (r != operatorRecord) designRecord = r;
    ASSERT_GE(designRecord, 0);
    // Besides the GUID, the design record refers to its twin's control directly.
    ASSERT_EQ(common.record(designRecord).twinControl, common.record(operatorRecord).control.get());
  }
  void TearDown() override {
    // `ui` is a member of this fixture, so the script side must let go of it before it is
    // destroyed.
    script::setDefaultScriptUi(nullptr);
    common.clear();
    frame.reset();
    RecordsTest::TearDown();
  }
  // The identifier is kept in the component itself, as its sHelpString property, not in the
  // record.
  QString identifier(int record) {
    return automation::getTextProperty(common.record(record).dispatch(),
                                       automation::dispid::sHelpString);
  }
  // Writes both twins directly, without the command, so each case starts from a known identifier
  // on either side.
  void setIdentifiers(const QString& id) {
    for (int r : {operatorRecord, designRecord})
      automation::putProperty(common.record(r).dispatch(), automation::dispid::sHelpString,
                              Variant::text(id));
  }
  // The two views are different types, so the conditional needs both branches cast to their common
  // base.
  CBasic& viewOf(bool operatorView) {
    return operatorView ? static_cast<CBasic&>(*frame->operate())
                        : static_cast<CBasic&>(*frame->design());
  }

  TypingUi ui;
  std::unique_ptr<CChildFrame> frame;
  int operatorRecord = -1, designRecord = -1;
};

}  // namespace

TEST_F(IdentifierCommandTest, AnEnteredTextReachesBothTwinsAndACancelKeepsTheOldOne) {
  // nullopt is a cancel and keeps the old text, while an empty QString is an answer and clears it.
  // The two must not be merged.
  const struct {
    bool fromOperatorView;
    const char* before;
    std::optional<QString> answer;
    const char* after;
  } cases[] = {
      {false, "Селектор_1", QStringLiteral("частота"), "частота"},
      {true, "Селектор_1", QStringLiteral("ток 1"), "ток 1"},
      {false, "Селектор_1", std::nullopt, "Селектор_1"},  // cancelled
      {true, "Селектор_1", std::nullopt, "Селектор_1"},
      {true, "Селектор_1", QString(), ""},  // an empty entry clears it
      // Quotes and line breaks of the old identifier are proposed as they are.
      {false, "say \"hi\"\r\nnext", QStringLiteral("x"), "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromOperatorView << " " << c.before);
    const QString before = QString::fromUtf8(c.before);
    setIdentifiers(before);
    common.clearSelection();
    // The flag, the selection and the noted questions are reset per case, otherwise an earlier
    // accepted answer would hide a wrong result in a cancelled one.
    session.state().modified = false;
    ui.asked.clear();
    ui.answer = c.answer;
    const int record = c.fromOperatorView ? operatorRecord : designRecord;
    EXPECT_EQ(changeComponentIdentifier(viewOf(c.fromOperatorView), record), c.answer.has_value());
    // The leading bar means an empty prompt: the request is passed as the title, and the old
    // identifier is the proposed text. Comparing the whole vector also shows that it was asked
    // just once.
    EXPECT_EQ(ui.asked,
              std::vector<QString>{QStringLiteral("|Введите новый идентификатор:|") + before});
    EXPECT_EQ(identifier(operatorRecord), QString::fromUtf8(c.after));
    EXPECT_EQ(identifier(designRecord), QString::fromUtf8(c.after));
    // An accepted answer also selects the component it was given for; a cancel leaves the
    // selection empty.
    EXPECT_EQ(common.selection(), c.answer ? std::vector<int>{record} : std::vector<int>{});
    EXPECT_EQ(session.state().modified, c.answer.has_value());
  }
}

TEST_F(IdentifierCommandTest, ACommandWhileTheHolderRunsChangesNothing) {
  setIdentifiers(QStringLiteral("old"));
  ui.answer = QStringLiteral("new");
  // Starts as true, so that only a refused inner call can make the later check pass.
  bool inner = true;
  // A second command arrives while the first one's input box is up.
  ui.whileAsking = [&] {
    ui.whileAsking = nullptr;
    inner = changeComponentIdentifier(*frame->design(), designRecord);
  };
  EXPECT_TRUE(changeComponentIdentifier(*frame->operate(), operatorRecord));
  EXPECT_FALSE(inner);
  // The inner command was turned away before asking: only one question was noted, and the outer
  // command still finishes with its own answer.
  EXPECT_EQ(ui.asked.size(), 1u);
  EXPECT_EQ(identifier(designRecord), QStringLiteral("new"));
  EXPECT_EQ(identifier(operatorRecord), QStringLiteral("new"));
}

TEST_F(IdentifierCommandTest, TheRenameKeyAndAPostedCommandAskForTheCurrentComponent) {
  setIdentifiers(QStringLiteral("old"));
  common.selectOnly(designRecord);
  ui.answer = QStringLiteral("by key");
  EXPECT_TRUE(frame->design()->keyPressed(Qt::Key_F2, Qt::NoModifier));
  // The key went to the design view, so the operator twin is read here; below it is the other way
  // round. Each check thus covers the copy to the other twin.
  EXPECT_EQ(identifier(operatorRecord), QStringLiteral("by key"));
  common.selectOnly(operatorRecord);
  ui.answer = QStringLiteral("by command");
  // The command names no component: it works on the record selected just above.
  platform::sendMessage(frame->operate()->handle(), platform::WM_COMMAND,
                        views::kCmdChangeIdentifier, 0);
  EXPECT_EQ(identifier(designRecord), QStringLiteral("by command"));
  EXPECT_EQ(ui.asked.size(), 2u);
}
