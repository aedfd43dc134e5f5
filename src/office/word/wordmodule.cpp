// The Word stand-in module: its entry points. Its class is registered only where LibreOffice is
// installed, so without it a report's availability test finds no Word.

#include "automation/moduleexports.h"
#include "office/word/document/libreoffice.h"
#include "office/word/wordapplication.h"

using namespace automation;

namespace {

class WordFactory final : public IClassFactory {
 public:
  HRESULT createControl(const ControlCreateParams&, IControl** out) override {
    if (!out) return E_POINTER;
    *out = new office::WordApplication(office::Conversion{office::findLibreOffice()});
    return S_OK;
  }
};

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  static WordFactory factory;
  static const ModuleClassEntry entries[] = {
      {{office::kWordApplicationClsid, office::kWordApplicationProgId, "Microsoft Word"}, &factory},
  };
  *count = std::size(entries);
  return entries;
}

bool libreOfficeInstalled() {
  return !office::findLibreOffice().isEmpty();
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS_WHEN("Word.Application", "Microsoft Word", 1, 0, libreOfficeInstalled)
