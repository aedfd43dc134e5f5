/*
 * Exposes the script engine as an automation object, with a second object that reports the last
 * error. The constructors register each member with a lambda that works directly on the control's
 * own engine, state and error object. The language must be set before code can be added or run.
 * Results of both pass through one function, which copies the engine's error into the error object
 * or clears it.
 */
#include "script/control/scriptcontrol.h"

namespace script {

using automation::HRESULT;
using automation::Variant;

namespace {

const QString kLanguage = QStringLiteral("VBScript");

}  // namespace

// The getters read m_error at the time of the call, so one object serves for every error the
// control reports.
ScriptErrorObject::ScriptErrorObject() {
  setTypeIdentity(platform::Guid(), QStringLiteral("IScriptError"));
  addProperty(
      kDispidErrorNumber, QStringLiteral("Number"), automation::VT_I4,
      [this] { return Variant::i4(m_error.number()); }, nullptr);
  addProperty(
      kDispidErrorSource, QStringLiteral("Source"), automation::VT_BSTR,
      [this] { return Variant::text(m_error.source); }, nullptr);
  addProperty(
      kDispidErrorDescription, QStringLiteral("Description"), automation::VT_BSTR,
      [this] { return Variant::text(m_error.description); }, nullptr);
  addProperty(
      kDispidErrorLine, QStringLiteral("Line"), automation::VT_I4,
      [this] { return Variant::i4(m_error.line); }, nullptr);
  // Column is always 0 and Text always empty: the error record's line is the only position passed
  // on.
  addProperty(
      kDispidErrorColumn, QStringLiteral("Column"), automation::VT_I4,
      [] { return Variant::i4(0); }, nullptr);
  addProperty(
      kDispidErrorText, QStringLiteral("Text"), automation::VT_BSTR,
      [] { return Variant::text(QString()); }, nullptr);
  addMethod(kDispidErrorClear, QStringLiteral("Clear"), {}, automation::VT_EMPTY,
            [this](std::span<Variant>, Variant&) {
              // Clears only this object's copy; the engine's own error is not touched.
              m_error = {};
              return automation::S_OK;
            });
}

ScriptControl::ScriptControl(const platform::Guid& clsid) : m_clsid(clsid) {
  setTypeIdentity(*platform::Guid::parse(QString::fromLatin1(kScriptControlInterface)),
                  QStringLiteral("IScriptControl"));
  addProperty(
      kDispidLanguage, QStringLiteral("Language"), automation::VT_BSTR,
      [this] { return Variant::text(m_language); },
      [this](const Variant& v) {
        // The one language there is; choosing it (again) starts from fresh code.
        if (v.toText().compare(kLanguage, Qt::CaseInsensitive) != 0)
          return automation::E_INVALIDARG;
        // Stores the fixed spelling, so a host that sets "vbscript" reads back "VBScript". The
        // engine is reset even if the language was already set, which drops the code added so far.
        m_language = kLanguage;
        m_engine.reset();
        m_errorObject.set({});
        return automation::S_OK;
      });
  addProperty(
      kDispidState, QStringLiteral("State"), automation::VT_I4,
      [this] { return Variant::i4(m_state); },
      [this](const Variant& v) {
        const std::int32_t s = v.toInt();
        if (s != kInitialized && s != kConnected) return automation::E_INVALIDARG;
        // The state is only checked and remembered; setting it does not start or stop anything in
        // the engine.
        m_state = s;
        return automation::S_OK;
      });
  // Hands out the same member object each time, so a host that keeps it sees the outcome of later
  // calls too.
  addProperty(
      kDispidError, QStringLiteral("Error"), automation::VT_DISPATCH,
      [this] { return Variant::dispatch(&m_errorObject); }, nullptr);
  addProperty(
      kDispidStepBudget, QStringLiteral("StepBudget"), automation::VT_I4,
      [] { return Variant::i4(0); },
      [this](const Variant& v) {
        const std::int32_t steps = v.toInt();
        // Zero or a negative number brings back the default budget; 5000 allows 5000 steps. The
        // getter returns 0 whatever was set.
        m_engine.setStepBudget(steps > 0 ? static_cast<std::uint64_t>(steps) : kDefaultStepBudget);
        return automation::S_OK;
      });
  addMethod(kDispidAddCode, QStringLiteral("AddCode"), {automation::VT_BSTR}, automation::VT_EMPTY,
            [this](std::span<Variant> args, Variant&) {
              if (const HRESULT h = requireReady(); automation::failed(h)) return h;
              return report(m_engine.addCode(args[0].toText()));
            });
  // Run(name, arguments...): the procedure's arguments follow its name.
  addVariadicMethod(kDispidRun, QStringLiteral("Run"), automation::VT_VARIANT,
                    [this](std::span<Variant> args, Variant& result) {
                      // A variadic method declares no parameters, so the missing name has to be
                      // caught here before args[0] is read.
                      if (args.empty()) return automation::DISP_E_BADPARAMCOUNT;
                      if (const HRESULT h = requireReady(); automation::failed(h)) return h;
                      // Run("Sum", 2, 3) looks for "Sum" and passes it the remaining two
                      // arguments.
                      return report(m_engine.run(args[0].toText(), args.subspan(1), &result));
                    });
  addMethod(kDispidAddObject, QStringLiteral("AddObject"),
            {automation::VT_BSTR, automation::VT_DISPATCH}, automation::VT_EMPTY,
            [this](std::span<Variant> args, Variant&) {
              // Works before a language is set, and its result goes straight to the caller without
              // changing the error object.
              return m_engine.addObject(args[0].toText(), args[1].toDispatch());
            });
  addMethod(kDispidReset, QStringLiteral("Reset"), {}, automation::VT_EMPTY,
            [this](std::span<Variant>, Variant&) {
              // Refused while a script runs, since the reset would take away the code being
              // executed. Otherwise code, error and state start afresh, but the chosen language
              // stays.
              if (m_engine.isRunning()) return automation::E_FAIL;
              m_engine.reset();
              m_errorObject.set({});
              m_state = kInitialized;
              return automation::S_OK;
            });
}

void ScriptControl::destroyControl() {
  // The control must have been created with new, and nothing may use it after this call.
  delete this;
}

// Leaves its own message in the error object, because the engine has not been asked and has no
// error to report.
HRESULT ScriptControl::requireReady() {
  if (!m_language.isEmpty()) return automation::S_OK;
  m_errorObject.set(
      {automation::E_FAIL, QString(), QStringLiteral("The script language is not set"), 0});
  return automation::E_FAIL;
}

// A success clears the previous error, so the error object describes the latest AddCode or Run,
// not an older failure.
HRESULT ScriptControl::report(HRESULT h) {
  m_errorObject.set(automation::failed(h) ? m_engine.error() : ScriptError{});
  return h;
}

}  // namespace script
