// The script control module: its five entry points.

#include "automation/moduleexports.h"
#include "script/control/scriptcontrol.h"

using namespace automation;

namespace {

class ScriptControlFactory final : public IClassFactory {
 public:
  // The parameters are left unread, because the control has no window to place or show.
  HRESULT createControl(const ControlCreateParams&, IControl** out) override {
    if (!out) return E_POINTER;
    *out = new script::ScriptControl(
        *platform::Guid::parse(QString::fromLatin1(script::kScriptControlClsid)));
    return S_OK;
  }
};

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // The table stores this factory's address, so both are static: they are built on the first call
  // and stay valid for callers that keep the returned pointer.
  static ScriptControlFactory factory;
  static const ModuleClassEntry entries[] = {
      {{script::kScriptControlClsid, script::kScriptControlProgId, "Script Control"}, &factory},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("MSScriptControl.ScriptControl.1", "Script Control", 1, 0)
