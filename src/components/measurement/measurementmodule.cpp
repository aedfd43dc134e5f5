// The module of the measurement components: registration, class objects and icons.

#include "automation/moduleexports.h"
#include "measurementcomponents.h"

using namespace automation;

namespace {

// The text must be a well-formed GUID, because the parse result is dereferenced directly. The
// callers pass the constants below.
platform::Guid idOf(const char* text) {
  return *platform::Guid::parse(QString::fromLatin1(text));
}

// Each id is used twice, for the factory and for its table entry. Both must come from the same
// constant, or the entry would announce a class under an id its factory does not have.
constexpr const char* kGenerator = "{5B2824F7-CDB5-4EAB-9172-8AE089E040B0}";
constexpr const char* kScope = "{505A7ED8-1E70-4B66-B7AE-593986B73BDA}";
constexpr const char* kSpectrum = "{A925E414-8EE2-4AE9-928C-D432D8434C47}";
constexpr const char* kFormula = "{E0E11395-F184-4767-A981-B4FEF2C38A88}";
constexpr const char* kLimit = "{F0DE7B07-C20B-4B5B-888C-A8B8752915F2}";

// Factories and table are static: they are built on the first call and stay valid after the
// return, as the table stores the factories' addresses and the caller receives a pointer to it.
const ModuleClassEntry* moduleClasses(std::size_t* count) {
  static ControlFactory<measurement::Generator> generator(idOf(kGenerator));
  static ControlFactory<measurement::Scope> scope(idOf(kScope));
  static ControlFactory<measurement::Spectrum> spectrum(idOf(kSpectrum));
  static ControlFactory<measurement::FormulaChannel> formula(idOf(kFormula));
  static ControlFactory<measurement::Limit> limit(idOf(kLimit));
  static const ModuleClassEntry entries[] = {
      {{kGenerator, "QOV.Generator.1", "Генератор"}, &generator},
      {{kScope, "QOV.Scope.1", "Осциллограф"}, &scope},
      {{kSpectrum, "QOV.Spectrum.1", "Спектр"}, &spectrum},
      {{kFormula, "QOV.Formula.1", "Формула"}, &formula},
      {{kLimit, "QOV.Limit.1", "Допуск"}, &limit},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.Generator.1", "Генератор", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
