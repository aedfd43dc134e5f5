#include "component_base/scriptholder.h"

#include "automation/classregistry.h"
#include "automation/dispatchcall.h"
#include "automation/scriptcontrolids.h"
#include "platform/messagebox.h"

namespace component_base {

using namespace automation;

namespace {

const QString kLanguage = QStringLiteral("VBScript");

// Clears the busy flag on every way out of a run.
struct BusyScope {
  explicit BusyScope(bool& flag) : flag(flag) { flag = true; }
  ~BusyScope() { flag = false; }
  bool& flag;
};

}  // namespace

QString initialHolderScript() {
  return QStringLiteral(
      "Function Initialization(param)\nDim Input\nInput = InputBox(\"\",param,\"Текст "
      "комментария\")\nInitialization = Input\nend Function\n");
}

ScriptHolder& frameScriptHolder() {
  // Never destroyed: its control lives in a module whose statics may be gone at exit.
  static ScriptHolder* holder = new ScriptHolder;
  return *holder;
}

ScriptHolder::ScriptHolder() = default;

ScriptHolder::~ScriptHolder() {
  destroyControl();
}

void ScriptHolder::destroyControl() {
  if (m_control) m_control->destroyControl();
  m_control = nullptr;
}

bool ScriptHolder::create(platform::HWND owner) {
  m_owner = owner;
  m_code = initialHolderScript();
  m_language = kLanguage;
  destroyControl();
  const auto clsid = platform::Guid::parse(QString::fromLatin1(script::kScriptControlClsid));
  IClassFactory* factory = nullptr;
  HRESULT h = classes::getClassObject(*clsid, &factory);
  IControl* control = nullptr;
  if (succeeded(h)) h = factory->createControl({}, &control);
  if (failed(h)) return false;
  // A control of that class that does not speak the script control's interface is no script
  // control: the holder goes on without one.
  IDispatch* disp = control->dispatch();
  const TypeInfo* info = disp ? disp->typeInfo() : nullptr;
  const auto expected = platform::Guid::parse(QString::fromLatin1(script::kScriptControlInterface));
  if (!info || info->guid != *expected) {
    control->destroyControl();
    return true;
  }
  m_control = control;
  h = putProperty(disp, script::kDispidState, Variant::i4(script::kConnected));
  if (failed(h)) {
    destroyControl();
    return false;
  }
  return true;
}

void ScriptHolder::setCode(const QString& code) {
  m_code = code;
}

Variant ScriptHolder::runFunction(const QString& function, const QString& parameter) {
  // A run asked for from inside a run (a message handled while a dialog or Word is up) does not
  // start.
  if (m_busy) return Variant::text(QString());
  if (!m_control) return {};
  BusyScope busy(m_busy);
  IDispatch* disp = m_control->dispatch();
  const Variant language = Variant::text(m_language);
  putProperty(disp, script::kDispidLanguage, language);
  invokeMethod(disp, script::kDispidReset, {});
  putProperty(disp, script::kDispidLanguage, language);
  HRESULT h = invokeMethod(disp, script::kDispidAddCode, {Variant::text(m_code)});
  Variant result;
  if (succeeded(h))
    h = invokeMethod(disp, script::kDispidRun, {Variant::text(function), Variant::text(parameter)},
                     &result);
  if (failed(h)) {
    reportFailure(h, function);
    return {};
  }
  return result;
}

void ScriptHolder::reportFailure(HRESULT code, const QString& function) {
  IDispatch* disp = m_control->dispatch();
  Variant error;
  getProperty(disp, script::kDispidError, VT_DISPATCH, error);
  IDispatch* e = error.toDispatch();
  const QString source = e ? getTextProperty(e, script::kDispidErrorSource) : QString();
  QString text;
  if (source.isEmpty()) {
    text = QStringLiteral(
               "Ошибка выполнения сценария:\nВозможно, что при вызове неправильно указано "
               "название функции.\nВы пытаетесь вызвать функцию- ") +
           function;
  } else {
    // One arg() call: a description holding "%2" is not read as a place holder.
    text = QStringLiteral("Error (%1)\t%2\t Строка %3")
               .arg(QStringLiteral("%1").arg(static_cast<std::uint32_t>(code), 8, 16, QChar(u'0')),
                    getTextProperty(e, script::kDispidErrorDescription),
                    QString::number(getIntProperty(e, script::kDispidErrorLine)));
  }
  // The box service shows every box over the active window, which is the owner's while it runs.
  platform::messageBox(text, QString::fromLatin1(kScriptErrorCaption), platform::MB_OK);
}

}  // namespace component_base
