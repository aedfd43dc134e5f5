#include "services/unitcontrol.h"

#include "services/ids/serviceids.h"

namespace services {

using namespace automation;

UnitControl::UnitControl(const platform::Guid& clsid, const ControlCreateParams& params)
    : ControlBase(clsid, params) {
  // Member 5 fetches a waiting packet: none ever waits here (status 1). Member 11 answers the
  // packet size the host expects (24 bytes); every other member just succeeds.
  for (int dispid : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 28}) {
    addVariadicMethod(dispid, QStringLiteral("Member%1").arg(dispid), VT_I4,
                      [this, dispid](std::span<Variant> args, Variant& r) {
                        QStringList parts;
                        for (const Variant& a : args) parts << a.value().toText();
                        m_calls << QStringLiteral("%1(%2)").arg(dispid).arg(parts.join(u','));
                        r = Variant::i4(dispid == 5 ? 1 : dispid == 11 ? 24 : 0);
                        return S_OK;
                      });
  }
  addProperty(
      kCallLogDispid, QStringLiteral("CallLog"), VT_BSTR,
      [this] { return Variant::text(m_calls.join(u'\n')); }, nullptr);
}

}  // namespace services
