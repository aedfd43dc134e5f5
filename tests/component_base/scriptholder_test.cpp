// The script holder over the real script control: the initial script through an input box, the
// busy re-entry, the two error texts and a holder without a control.

#include <gtest/gtest.h>

#include "automation/classregistry.h"
#include "component_base/scriptholder.h"
#include "platform/messagebox.h"

namespace {

using automation::Variant;
using component_base::ScriptHolder;

const QString kTitle = QStringLiteral("Введите новый идентификатор:");

class ScriptHolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_SCRIPT_CONTROL_MODULE)),
              automation::S_OK);
    platform::clearRecordedMessageBoxes();
    ASSERT_TRUE(holder.create(0));
    ASSERT_TRUE(holder.hasControl());
  }
  void TearDown() override { platform::setMessageBoxPresenter(nullptr); }
  ScriptHolder holder;
};

TEST_F(ScriptHolderTest, TheInitialScriptAsksThroughAnInputBoxTitledWithTheParameter) {
  EXPECT_EQ(holder.code(), component_base::initialHolderScript());
  platform::scriptMessageBoxAnswers({platform::IDOK});
  const Variant answer = holder.runFunction(QStringLiteral("Initialization"), kTitle);
  EXPECT_EQ(answer.type(), automation::VT_BSTR);
  EXPECT_EQ(answer.toText(), QStringLiteral("Текст комментария"));
  ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::recordedMessageBoxes()[0].caption, kTitle);
  EXPECT_FALSE(holder.busy());
}

TEST_F(ScriptHolderTest, ARunAskedForDuringARunGivesAnEmptyTextAtOnce) {
  // The box of the first run's input box asks the holder again, as a message handled while the
  // dialog is up would.
  struct Reentering : platform::MessageBoxPresenter {
    int present(const platform::MessageBoxRecord&) override {
      wasBusy = holder->busy();
      inner = holder->runFunction(QStringLiteral("Initialization"), kTitle);
      return platform::IDOK;
    }
    ScriptHolder* holder = nullptr;
    bool wasBusy = false;
    Variant inner;
  } presenter;
  presenter.holder = &holder;
  platform::setMessageBoxPresenter(&presenter);
  const Variant outer = holder.runFunction(QStringLiteral("Initialization"), kTitle);
  EXPECT_TRUE(presenter.wasBusy);
  EXPECT_EQ(presenter.inner.type(), automation::VT_BSTR);
  EXPECT_EQ(presenter.inner.toText(), QString());
  EXPECT_EQ(outer.toText(), QStringLiteral("Текст комментария"));
  EXPECT_EQ(platform::recordedMessageBoxes().size(), 1u);  // the inner run showed nothing
  EXPECT_FALSE(holder.busy());
}

TEST_F(ScriptHolderTest, FailuresShowOneBoxAndGiveAnEmptyResult) {
  const struct {
    const char* code;
    const char* function;
    QString text;
  } cases[] = {
      {"Function F(p)\n\nF = p / 0\nEnd Function\n", "F",
       QStringLiteral("Error (800a000b)\tDivision by zero\t Строка 3")},
      {"Function F(p)\nF = (1\nEnd Function\n", "F",
       QStringLiteral("Error (800a03ee)\tExpected ')'\t Строка 2")},
      // No such function: the failure has no source, the box names the function.
      {"Function F(p)\nF = p\nEnd Function\n", "Missing",
       QStringLiteral("Ошибка выполнения сценария:\nВозможно, что при вызове неправильно указано "
                      "название функции.\nВы пытаетесь вызвать функцию- Missing")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    platform::clearRecordedMessageBoxes();
    holder.setCode(QString::fromUtf8(c.code));
    const Variant result = holder.runFunction(QString::fromLatin1(c.function), QStringLiteral("1"));
    EXPECT_TRUE(result.isEmpty());
    ASSERT_EQ(platform::recordedMessageBoxes().size(), 1u);
    const platform::MessageBoxRecord& box = platform::recordedMessageBoxes()[0];
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, QStringLiteral("Qov.Assistant"));
    EXPECT_EQ(box.flags, platform::MB_OK);
    EXPECT_FALSE(holder.busy());
  }
  // The holder runs again after a failure, with fresh code.
  holder.setCode(QStringLiteral("Function G(p)\nG = p & \"!\"\nEnd Function\n"));
  EXPECT_EQ(holder.runFunction(QStringLiteral("G"), QStringLiteral("x")).toText(),
            QStringLiteral("x!"));
}

TEST(ScriptHolderWithoutControl, RunsGiveAnEmptyResultSilently) {
  platform::clearRecordedMessageBoxes();
  ScriptHolder never;  // not created: no control
  EXPECT_TRUE(never.runFunction(QStringLiteral("Initialization"), kTitle).isEmpty());
  // Without a registered script control the owner cannot be made.
  automation::classes::unregisterModule(QStringLiteral(STENDOR_SCRIPT_CONTROL_MODULE));
  automation::classes::resetCache();
  ScriptHolder unregistered;
  EXPECT_FALSE(unregistered.create(0));
  EXPECT_FALSE(unregistered.hasControl());
  EXPECT_TRUE(unregistered.runFunction(QStringLiteral("Initialization"), kTitle).isEmpty());
  EXPECT_TRUE(platform::recordedMessageBoxes().empty());
}

}  // namespace
