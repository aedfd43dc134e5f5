// The module of the OPC input component: registration, class object and icon.

#include "automation/moduleexports.h"
#include "opcinput.h"

using namespace automation;

namespace {

constexpr const char* kOpcInput = "{5A1C0101-7D3E-4B8A-9C21-0F5E3A6B7D01}";

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  static ControlFactory<opcinput::OpcInput> opcInput(
      *platform::Guid::parse(QString::fromLatin1(kOpcInput)));
  static const ModuleClassEntry entries[] = {
      {{kOpcInput, "QOV.OPCInput.1", "OPC вход"}, &opcInput},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.OPCInput.1", "OPC вход", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
