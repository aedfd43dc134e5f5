// The module of the trend component: registration, class object and icon.

#include "automation/moduleexports.h"
#include "trendcomponent.h"

using namespace automation;

namespace {

constexpr const char* kTrend = "{61491362-433D-4494-8D1F-093D99EDB244}";

// The statics are built on the first call and stay until the program ends, so the caller may keep
// the returned pointer.
const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // The parse result is dereferenced, so kTrend has to stay text that parse() accepts.
  static ControlFactory<trend::TrendComponent> factory(
      *platform::Guid::parse(QString::fromLatin1(kTrend)));
  static const ModuleClassEntry entries[] = {
      {{kTrend, "QOV.Trend.1", "Тренд"}, &factory},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.Trend.1", "Тренд", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
