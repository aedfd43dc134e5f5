// A component module for the properties benchmark: one component of the base with 100 own
// properties of the kinds the properties pane edits.

#include <array>

#include "automation/moduleexports.h"
#include "component_base/qovbasicole.h"

using namespace automation;

namespace {

constexpr const char* kWideClsid = "{7A0B5E12-3C2D-4E6F-8A9B-0C1D2E3F4A5C}";
constexpr int kProperties = 100;

component_base::ComponentModuleState& moduleState() {
  // One state for the whole module: it is built at the first call, and every Wide is handed the
  // same object.
  static component_base::ComponentModuleState state;
  return state;
}

class Wide : public component_base::CQovBasicOle {
 public:
  Wide(const platform::Guid& clsid, const ControlCreateParams& params)
      : CQovBasicOle(clsid, params, moduleState()) {
    static const VARTYPE kinds[] = {VT_R4, VT_I4, VT_BOOL, VT_BSTR, VT_R8};
    for (int i = 0; i < kProperties; ++i) {
      // The five kinds take turns, so each gets 20 of the 100 properties.
      const VARTYPE vt = kinds[i % 5];
      // The VT_I4 properties fall on i = 1, 6, 11 and so on; the even ones among them become
      // colours. So 1 is "P1" and 6 is "Color6", ten colours in all.
      const bool colour = vt == VT_I4 && i % 2 == 0;
      const QString name = (colour ? QStringLiteral("Color%1") : QStringLiteral("P%1")).arg(i);
      // The accessors below keep a reference to this slot. That holds because the array has a
      // fixed size and lives in the component itself.
      Variant& slot = m_values[size_t(i)];
      // Numbers are stored as VT_I4 whatever the declared kind; the getter converts on each read.
      // The setter stores a value in the type it came in.
      slot = vt == VT_BSTR ? Variant::text(name) : Variant::i4(i);
      addProperty(
          i + 1, name, vt,
          [&slot, vt] {
            Variant v;
            (void)slot.changeType(vt, v);
            return v;
          },
          [&slot](const Variant& v) { return slot = v, S_OK; }, QStringLiteral("Свойство"));
    }
  }
  int onCreate() override { return CreateComponent(QStringLiteral("Широкий")); }

 private:
  std::array<Variant, kProperties> m_values;
};

const ModuleClassEntry* moduleClasses(std::size_t* count) {
  // Both statics outlive the call, so the caller may keep the returned pointer.
  static ControlFactory<Wide> factory(*platform::Guid::parse(QString::fromLatin1(kWideClsid)));
  static const ModuleClassEntry entries[] = {{{kWideClsid, "QOV.Wide.1", "Широкий"}, &factory}};
  *count = std::size(entries);
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.Wide.1", "Широкий", 1, 0)
