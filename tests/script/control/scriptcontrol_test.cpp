// The script control as a script holder drives it: created by class id, language, state, reset,
// add code, run a named function with arguments, and the error object after a failure.

#include <gtest/gtest.h>

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "automation/scriptcontrolids.h"
#include "platform/messagebox.h"
#include "script/scripterror.h"

namespace {

using automation::Variant;

// Each test gets a fresh control made through the class factory, and all later access goes through
// its dispatch interface with member names turned into ids first. The helpers return the raw
// result code, so a test can expect a failure as easily as a success.
class ScriptControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module must be registered before the lookup below, which finds the factory by class id.
    ASSERT_EQ(automation::classes::registerModule(QStringLiteral(STENDOR_SCRIPT_CONTROL_MODULE)),
              automation::S_OK);
    automation::IClassFactory* factory = nullptr;
    ASSERT_EQ(
        automation::classes::getClassObject(
            *platform::Guid::parse(QString::fromLatin1(script::kScriptControlClsid)), &factory),
        automation::S_OK);
    ASSERT_EQ(factory->createControl({}, &m_control), automation::S_OK);
    m_disp = m_control->dispatch();
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, when there may be no control yet.
    if (m_control) m_control->destroyControl();
  }

  // By name, as callers that know only the member names do.
  automation::DISPID id(const char* name) {
    // EXPECT does not stop the caller: a name that is not found is reported with its text, and the
    // call then goes on with id 0 or whatever the lookup left.
    automation::DISPID d = 0;
    EXPECT_EQ(m_disp->getIdOfName(QString::fromLatin1(name), &d), automation::S_OK) << name;
    return d;
  }
  automation::HRESULT call(const char* name, std::vector<Variant> args, Variant* result = nullptr) {
    return automation::invokeMethod(m_disp, id(name), args, result);
  }
  automation::HRESULT put(const char* name, const Variant& v) {
    return automation::putProperty(m_disp, id(name), v);
  }
  // Fetches the Error object anew each time, so the value read is the state after the latest call.
  // The member name is looked up on that object, not on the control, which is why id() serves only
  // for "Error" itself.
  Variant errorProperty(const char* name) {
    Variant error, value;
    EXPECT_EQ(automation::getProperty(m_disp, id("Error"), automation::VT_DISPATCH, error),
              automation::S_OK);
    automation::IDispatch* e = error.toDispatch();
    automation::DISPID d = 0;
    EXPECT_EQ(e->getIdOfName(QString::fromLatin1(name), &d), automation::S_OK);
    EXPECT_EQ(automation::getProperty(e, d, automation::VT_VARIANT, value), automation::S_OK);
    return value;
  }

  automation::IControl* m_control = nullptr;
  automation::IDispatch* m_disp = nullptr;
};

TEST_F(ScriptControlTest, RunsTheHoldersSequence) {
  const QString code = QStringLiteral(
      "Function Initialization(param)\nDim Input\nInput = InputBox(\"\",param,\"Текст "
      "комментария\")\nInitialization = Input\nend Function\n");
  // Nothing runs before a language is chosen; only VBScript is one.
  EXPECT_EQ(call("AddCode", {Variant::text(code)}), automation::E_FAIL);
  EXPECT_EQ(put("Language", Variant::text(QStringLiteral("JScript"))), automation::E_INVALIDARG);
  ASSERT_EQ(put("State", Variant::i4(script::kConnected)), automation::S_OK);
  // The second round starts on a control that already holds the function and must give the same
  // results, so Reset and a repeated Language leave it usable.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(put("Language", Variant::text(QStringLiteral("VBScript"))), automation::S_OK);
    ASSERT_EQ(call("Reset", {}), automation::S_OK);
    ASSERT_EQ(put("Language", Variant::text(QStringLiteral("VBScript"))), automation::S_OK);
    ASSERT_EQ(call("AddCode", {Variant::text(code)}), automation::S_OK);
    // The answer has to be queued before Run, because InputBox asks for it while the script is
    // still running. With OK and no typing, the box returns its third argument, the default text.
    platform::scriptMessageBoxAnswers({platform::IDOK});
    Variant result;
    // The first argument names the function and the rest are passed on to it, so the prompt text
    // arrives as param.
    ASSERT_EQ(call("Run",
                   {Variant::text(QStringLiteral("Initialization")),
                    Variant::text(QStringLiteral("Введите новый идентификатор:"))},
                   &result),
              automation::S_OK);
    EXPECT_EQ(result.toText(), QStringLiteral("Текст комментария"));
  }
}

TEST_F(ScriptControlTest, FailuresFillTheErrorObject) {
  // Lower case here, mixed case in the other test: the language name is matched without regard to
  // case.
  ASSERT_EQ(put("Language", Variant::text(QStringLiteral("vbscript"))), automation::S_OK);
  const automation::HRESULT syntax =
      call("AddCode", {Variant::text(QStringLiteral("Function F(p)\nF = (1\nEnd Function\n"))});
  EXPECT_EQ(syntax, script::scriptErrorCode(script::kExpectedCloseParen));
  // The call returns the number wrapped by scriptErrorCode, while Number holds the bare one.
  EXPECT_EQ(errorProperty("Number").toInt(), script::kExpectedCloseParen);
  EXPECT_EQ(errorProperty("Line").toInt(), 2);
  EXPECT_EQ(errorProperty("Source").toText(), QLatin1String(script::kCompileErrorSource));
  EXPECT_EQ(errorProperty("Description").toText(), QStringLiteral("Expected ')'"));

  ASSERT_EQ(call("AddCode",
                 {Variant::text(QStringLiteral("Function F(p)\n\nF = p / 0\nEnd Function\n"))}),
            automation::S_OK);
  // Code that was added without error clears what the failed AddCode left behind.
  EXPECT_EQ(errorProperty("Number").toInt(), 0);
  EXPECT_EQ(call("Run", {Variant::text(QStringLiteral("F")), Variant::i4(1)}),
            script::scriptErrorCode(script::kDivisionByZero));
  EXPECT_EQ(errorProperty("Line").toInt(), 3);
  EXPECT_EQ(errorProperty("Source").toText(), QLatin1String(script::kRuntimeErrorSource));

  // A function the code does not have: the failure has no source (the holder then names the
  // function in its message).
  EXPECT_EQ(call("Run", {Variant::text(QStringLiteral("Missing")), Variant::i4(1)}),
            automation::DISP_E_UNKNOWNNAME);
  EXPECT_TRUE(errorProperty("Source").toText().isEmpty());
  // Reset forgets the code.
  ASSERT_EQ(call("Reset", {}), automation::S_OK);
  // F was found before the Reset, where it ended in a division by zero; now even its name is
  // unknown.
  EXPECT_EQ(call("Run", {Variant::text(QStringLiteral("F")), Variant::i4(1)}),
            automation::DISP_E_UNKNOWNNAME);
}

}  // namespace
