// The contact values components report (161 float, 162 integer, 163 text, 164 pair): kept in the
// contact's slot, for the operator twin's design twin as well, and shown by the watch.

#include <bit>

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

// Whether `value` is what the slot holds from the last report, as exactly as it was stored.
bool holdsValue(const project::ContactSlot& s, int kind, const Variant& value) {
  using Kind = project::ContactValueKind;
  switch (kind) {
    case 161:
      return s.valueKind == Kind::Float &&
             std::bit_cast<std::uint32_t>(s.valueFloat) ==
                 std::bit_cast<std::uint32_t>(static_cast<float>(value.toDouble()));
    case 162:
      return s.valueKind == Kind::Int && s.valueInt == value.toInt();
    case 163:
      return s.valueKind == Kind::Text && s.valueText == value.toText();
    default:
      return false;
  }
}

// Both twins of a watched component report what reaches them and what they send, one right
// after the other for one contact: a delivery into both, or an edit on the face that both twins
// send. The listeners hear such a pair once, so a report is passed on unless it repeats the
// other twin's unanswered report of the same value. A value that reaches one twin only, or a
// twin's repeated value (a constant signal), is never answered by the other twin and so each
// is passed on. The state is one byte in the design twin's slot, set before the slot takes the
// value.
bool isTwinsEcho(CCommon& common, int design, bool fromOperator, int contact, int kind,
                 const Variant& value) {
  if (contact < 1 || contact > project::kMaxContacts) return false;
  project::ContactSlot& s = common.record(design).contacts.at(contact - 1);
  const std::uint8_t reporter = fromOperator ? 2 : 1;
  const bool echo =
      s.unpairedReport != 0 && s.unpairedReport != reporter && holdsValue(s, kind, value);
  s.unpairedReport = echo ? 0 : reporter;
  return echo;
}

}  // namespace

void forgetUnpairedReports(CCommon& common) {
  for (int i = 0; i < common.recordCount(); ++i) {
    project::ContactSlots& contacts = common.record(i).contacts;
    for (int c = 0; c < contacts.writtenCount(); ++c) contacts.at(c).unpairedReport = 0;
  }
}

void storeContactValue(ComponentEvent& e, const std::function<void(int record)>& stored) {
  CCommon& common = e.common();
  if (!common.isValidIndex(e.record) || e.args.size() < 3) return;
  const project::ComponentRecord& r = common.record(e.record);
  if (!r.control || r.isLink) return;
  const Variant& value = e.args[2];
  const Variant& second = e.dispid == 164 && e.args.size() > 3 ? e.args[3] : e.args[2];
  const int contact = e.i4(1);
  traceContactValue(common, e.record, e.dispid, contact, value);
  const int twin = r.isOperatorView ? common.findTwin(e.record) : -1;
  const int design = twin >= 0 ? twin : e.record;
  if (!isTwinsEcho(common, design, r.isOperatorView, contact, e.dispid, value))
    recordContactValue(common.record(design), contact, e.dispid, value);
  if (e.dispid == 164 && e.args.size() > 3) recordContactArray(r, contact, e.i4(3), e.i4(2));
  if (twin >= 0 && setContactValue(common, twin, contact, e.dispid, value, second) && stored)
    stored(twin);
  if (setContactValue(common, e.record, contact, e.dispid, value, second) && stored)
    stored(e.record);
}

void registerWatchHandlers() {
  registerEventHandler(161, 164, [](ComponentEvent& e) { storeContactValue(e, watchRefresh); });
}

}  // namespace runtime
