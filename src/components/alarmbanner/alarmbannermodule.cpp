// The module of the alarm banner: registration, class object and icon.

#include "alarmbanner.h"
#include "automation/moduleexports.h"

using namespace automation;

namespace {

constexpr const char* kAlarmBanner = "{5A1C0301-7D3E-4B8A-9C21-0F5E3A6B7E01}";

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // Both statics are built on the first call and outlive it, so the returned table stays valid.
  // The table keeps the factory's address, and dereferencing the parse result relies on a
  // well-formed class id literal.
  static ControlFactory<alarmbanner::AlarmBanner> banner(
      *platform::Guid::parse(QString::fromLatin1(kAlarmBanner)));
  static const ModuleClassEntry entries[] = {
      {{kAlarmBanner, "QOV.AlarmBanner.1", "Лента тревог"}, &banner},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.AlarmBanner.1", "Лента тревог", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
