// The module of the Modbus components: registration, class objects and icons.

#include "automation/moduleexports.h"
#include "modbusinput.h"
#include "modbusoutput.h"

using namespace automation;

namespace {

// Each id serves twice, for the factory and for the class entry. It must be a well-formed GUID,
// since the parse result is dereferenced at once.
constexpr const char* kModbusInput = "{9D194B3E-C083-4739-B30D-B73FD7FCDC2B}";
constexpr const char* kModbusOutput = "{324E2FC7-1660-4FB9-9402-31F5514E8464}";

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // Static, because the entries keep pointers to the factories and the caller receives a pointer
  // to the entries.
  static ControlFactory<modbuscomponents::ModbusInput> input(
      *platform::Guid::parse(QString::fromLatin1(kModbusInput)));
  static ControlFactory<modbuscomponents::ModbusOutput> output(
      *platform::Guid::parse(QString::fromLatin1(kModbusOutput)));
  static const ModuleClassEntry entries[] = {
      {{kModbusInput, "QOV.ModbusInput.1", "Modbus вход"}, &input},
      {{kModbusOutput, "QOV.ModbusOutput.1", "Modbus выход"}, &output},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.ModbusInput.1", "Modbus вход", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
