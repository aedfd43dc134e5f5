// The contact values components report (161 float, 162 integer, 163 text, 164 pair): kept in the
// contact's slot, for the operator twin's design twin as well, and shown by the watch.

#include "project/common.h"
#include "project/contacttypes.h"
#include "runtime/componentevents.h"
#include "runtime/contactvalues.h"
#include "runtime/eventhandlers.h"
#include "runtime/valuerecording.h"
#include "runtime/valuetrace.h"
#include "runtime/watchhook.h"

namespace runtime {

using automation::Variant;
using project::CCommon;

namespace {

bool setContactValue(CCommon& common, int record, int contact, int kind, const Variant& a,
                     const Variant& b) {
  if (!common.isValidIndex(record) || contact < 1 || contact > project::kMaxContacts) return false;
  project::ContactSlot& s = common.record(record).contacts.at(contact - 1);
  using Kind = project::ContactValueKind;
  switch (kind) {
    case 161:
      s.valueFloat = static_cast<float>(a.toDouble()), s.valueKind = Kind::Float;
      break;
    case 162:
      s.valueInt = a.toInt(), s.valueKind = Kind::Int;
      break;
    case 163:
      s.valueText = a.toText(), s.valueKind = Kind::Text;
      break;
    case 164:
      s.valueInt = b.toInt(), s.valueFloat = static_cast<float>(a.toInt());
      s.valueKind = Kind::Array;
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

void storeContactValue(ComponentEvent& e, const std::function<void(int record)>& stored) {
  CCommon& common = e.common();
  if (!common.isValidIndex(e.record) || e.args.size() < 3) return;
  const project::ComponentRecord& r = common.record(e.record);
  if (!r.control || r.isLink) return;
  const Variant& value = e.args[2];
  const Variant& second = e.dispid == 164 && e.args.size() > 3 ? e.args[3] : e.args[2];
  traceContactValue(common, e.record, e.dispid, e.i4(1), value);
  recordContactValue(r, e.i4(1), e.dispid, value);
  if (e.dispid == 164 && e.args.size() > 3) recordContactArray(r, e.i4(1), e.i4(3), e.i4(2));
  if (r.isOperatorView) {
    const int twin = common.findTwin(e.record);
    if (twin >= 0 && setContactValue(common, twin, e.i4(1), e.dispid, value, second) && stored)
      stored(twin);
  }
  if (setContactValue(common, e.record, e.i4(1), e.dispid, value, second) && stored)
    stored(e.record);
}

void registerWatchHandlers() {
  registerEventHandler(161, 164, [](ComponentEvent& e) { storeContactValue(e, watchRefresh); });
}

}  // namespace runtime
