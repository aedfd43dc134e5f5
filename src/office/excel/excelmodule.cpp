// The Excel stand-in module: its entry points.

#include "automation/moduleexports.h"
#include "office/excel/excelapplication.h"

using namespace automation;

namespace {

// Each call makes a new application, so two controls never share a workbook; whoever holds one
// ends it through destroyControl, which deletes it.
class ExcelFactory final : public IClassFactory {
 public:
  HRESULT createControl(const ControlCreateParams&, IControl** out) override {
    if (!out) return E_POINTER;
    *out = new office::ExcelApplication();
    return S_OK;
  }
};

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // Static, because the returned table and the factory it points to must outlive this call.
  static ExcelFactory factory;
  static const ModuleClassEntry entries[] = {
      {{office::kExcelApplicationClsid, office::kExcelApplicationProgId, "Microsoft Excel"},
       &factory},
  };
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("Excel.Application", "Microsoft Excel", 1, 0)
