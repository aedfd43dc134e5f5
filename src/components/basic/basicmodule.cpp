// The module of the basic components: registration and class objects.

#include "automation/moduleexports.h"
#include "basiccomponents.h"

using namespace automation;

namespace {

// Meant for the constants below: the parse result is dereferenced without a test, so the text must
// be a well-formed identifier.
platform::Guid idOf(const char* text) {
  return *platform::Guid::parse(QString::fromLatin1(text));
}

// Each identifier is used twice below, for the factory and for its table entry, so both must take
// it from the same constant.
constexpr const char* kSelector = "{5A1C0001-7D3E-4B8A-9C21-0F5E3A6B7C01}";
constexpr const char* kButton = "{5A1C0002-7D3E-4B8A-9C21-0F5E3A6B7C02}";
constexpr const char* kIndicator = "{5A1C0003-7D3E-4B8A-9C21-0F5E3A6B7C03}";
constexpr const char* kTextInput = "{5A1C0004-7D3E-4B8A-9C21-0F5E3A6B7C04}";
constexpr const char* kPulse = "{5A1C0005-7D3E-4B8A-9C21-0F5E3A6B7C05}";

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // The factories are static because the table keeps their addresses: they are built on the first
  // call and outlive it.
  static ControlFactory<basic::Selector> selector(idOf(kSelector));
  static ControlFactory<basic::Button> button(idOf(kButton));
  static ControlFactory<basic::Indicator> indicator(idOf(kIndicator));
  static ControlFactory<basic::TextInput> textInput(idOf(kTextInput));
  static ControlFactory<basic::Pulse> pulse(idOf(kPulse));
  static const ModuleClassEntry entries[] = {
      {{kSelector, "QOV.Selector.1", "Задатчик"}, &selector},
      {{kButton, "QOV.Button.1", "Кнопка"}, &button},
      {{kIndicator, "QOV.Indicator.1", "Индикатор"}, &indicator},
      {{kTextInput, "QOV.TextInput.1", "Текст"}, &textInput},
      {{kPulse, "QOV.Pulse.1", "Импульс"}, &pulse},
  };
  *count = std::size(entries);
  // The caller gets a pointer to the static array, valid after the return, with its length in
  // `count`.
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.Selector.1", "Задатчик", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
