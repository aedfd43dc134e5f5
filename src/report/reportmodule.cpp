// The report module: registration, the class object and the icon of the report.

#include "automation/moduleexports.h"
#include "report/widgets/reportcontrol.h"

namespace {

constexpr const char* kReport = "{ABF6C394-5805-472D-A6D0-AD20D6DDDC57}";

const automation::ModuleClassEntry* moduleClasses(std::size_t* count) {
  static automation::ControlFactory<report::CQovReportCtrl> factory(
      *platform::Guid::parse(QString::fromLatin1(kReport)));
  static const automation::ModuleClassEntry entries[] = {
      {{kReport, "QOV.Report.1", "QovReport Control"}, &factory},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.Report.1", "Отчет", 1, 0)
STENDOR_DEFINE_MODULE_ICONS()
