#include "views/identifiercommand.h"

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "component_base/scriptholder.h"
#include "project/common.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "views/basic.h"

namespace views {

using namespace automation;

namespace {

// The identifier script: an input box titled with the parameter, proposing the current identifier.
QString identifierScript(const QString& current) {
  return QStringLiteral("Function Initialization(param)\nDim Input\nInput = InputBox(\"\",param,") +
         component_base::scriptStringLiteral(current) +
         QStringLiteral(")\nInitialization = Input\nend Function\n");
}

// The other interface's twins of the record: from the design view its twin reference, from the
// operator view every design record whose twin reference is this component's window.
std::vector<IDispatch*> twinsOf(const CBasic& view, int record) {
  const project::CCommon& common = view.session().common();
  const project::ComponentRecord& r = common.record(record);
  std::vector<IDispatch*> twins;
  if (!view.isOperatorView()) {
    if (r.twinControl && r.twinControl->dispatch()) twins.push_back(r.twinControl->dispatch());
    return twins;
  }
  const platform::HWND window = r.controlWindow();
  if (!window) return twins;
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& d = common.record(i);
    if (!d.isOperatorView && d.twinControl && d.twinControl->window() == window && d.dispatch())
      twins.push_back(d.dispatch());
  }
  return twins;
}

}  // namespace

bool changeComponentIdentifier(CBasic& view, int record) {
  project::CCommon& common = view.session().common();
  if (!common.isValidIndex(record)) return false;
  IDispatch* component = common.record(record).dispatch();
  component_base::ScriptHolder& holder = component_base::frameScriptHolder();
  // A busy holder would answer with an empty text, which must not clear the identifier.
  if (!component || !holder.hasControl() || holder.busy()) return false;
  holder.setCode(identifierScript(getTextProperty(component, dispid::sHelpString)));
  const Variant answer = holder.runFunction(QStringLiteral("Initialization"),
                                            QStringLiteral("Введите новый идентификатор:"));
  // A cancelled input box gives Empty: the identifier stays.
  if (answer.type() != VT_BSTR) return false;
  // The script may have let other work run: the record may have lost its control meanwhile.
  if (!common.isValidIndex(record) || !(component = common.record(record).dispatch())) return false;
  const Variant identifier = Variant::text(answer.toText());
  putProperty(component, dispid::sHelpString, identifier);
  for (IDispatch* twin : twinsOf(view, record)) putProperty(twin, dispid::sHelpString, identifier);
  view.session().state().modified = true;
  common.selectOnly(record);
  view.scheduleRepaint();
  return true;
}

}  // namespace views
