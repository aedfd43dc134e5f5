#include "measurementcomponent.h"

#include <algorithm>
#include <cmath>

#include "automation/dispatchcall.h"
#include "automation/lentarrays.h"
#include "automation/mutedlinks.h"
#include "automation/standarddispids.h"

namespace measurement {

using namespace automation;
using component_base::BUS_INT;
using component_base::BUS_REAL;
using component_base::PropertyExchange;

namespace {

// Array deliveries nest no deeper than this; like the base's own deliveries they never re-enter a
// component of their delivery chain.
int g_arrayDepth = 0;
// The counter is shared by the whole module, so 32 bounds a chain of nested deliveries that passes
// through several components, not just one.
constexpr int kMaxArrayDepth = 32;

}  // namespace

// The state is built on the first call, and the constructor below hands this same object to the
// base for each component.
component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

MeasurementComponent::MeasurementComponent(const platform::Guid& clsid,
                                           const ControlCreateParams& params)
    : CQovBasicOle(clsid, params, moduleState()) {}

// Returns 0 on success and -1 when the base cannot create the component. Callers build their face
// only after a 0.
int MeasurementComponent::createWithContacts(const QString& name,
                                             std::span<const ContactSpec> contactSpecs,
                                             int designHeight, int faceWidth, int faceHeight) {
  if (CreateComponent(name) != 0) return -1;
  const auto inputs =
      std::count_if(contactSpecs.begin(), contactSpecs.end(), [](auto& c) { return c.input; });
  const auto outputs = static_cast<std::ptrdiff_t>(contactSpecs.size()) - inputs;
  // Inputs and outputs are counted separately, so each side is spread on its own: one input and
  // three outputs give 0.5 on the left and 0.25, 0.5 and 0.75 on the right.
  std::ptrdiff_t in = 0, out = 0;
  for (const ContactSpec& c : contactSpecs) {
    // Spread along the side: y = (i + 1) / (count + 1).
    const float y = c.input ? static_cast<float>(++in) / static_cast<float>(inputs + 1)
                            : static_cast<float>(++out) / static_cast<float>(outputs + 1);
    AddContact(c.number, QString::fromUtf8(c.name), QString::fromUtf8(c.hint), c.input ? 0.f : 1.f,
               y, c.input ? 1 : 2, c.type, 1, false, false);
  }
  SetContactSides(inputs > 0, outputs > 0, false, false);
  // Contacts on both sides need the wider 75; a component with inputs only or outputs only takes
  // 62.
  SetDefaultSizes(inputs > 0 && outputs > 0 ? 75 : 62, designHeight, faceWidth, faceHeight, true);
  SetDefaultCaption(name);
  // Stays last, so whatever the setup calls did to the flag, a new component starts unmodified.
  setModified(false);
  return 0;
}

// Gives null for an unknown number, which the callers test before they touch the contact.
component_base::ContactDescriptor* MeasurementComponent::contact(int number) {
  for (component_base::ContactDescriptor& c : contacts())
    if (c.number == number) return &c;
  return nullptr;
}

// Compares the number but not the side, so an input's number tells whether that input has received
// a value.
bool MeasurementComponent::hasOutput(int number) const {
  for (const component_base::ContactDescriptor& c : contacts())
    if (c.number == number) return c.hasValue != 0;
  return false;
}

// Kind 0 is kept as an integer and other kinds as a float. An unknown number also gives 0, so ask
// hasOutput() to tell that from a real 0.
float MeasurementComponent::outputValue(int number) const {
  for (const component_base::ContactDescriptor& c : contacts())
    if (c.number == number)
      return c.valueKind == 0 ? static_cast<float>(c.lastInteger) : c.lastReal;
  return 0;
}

// --- properties ---

void MeasurementComponent::DoPropExchange(PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  m_fields.exchange(px);
  if (px.isLoading()) settingsChanged();
}

// --- the bus ---

void MeasurementComponent::sendFloat(int number, float value) {
  if (component_base::ContactDescriptor* c = contact(number)) {
    // Recorded even while stopped, so outputValue() reports the latest result although nothing is
    // delivered.
    c->hasValue = 1, c->valueKind = 1, c->lastReal = value, c->companionText = helpString();
  }
  if (isRunning())
    SendContactValue(number, helpString(), component_base::bitsFromFloat(value), BUS_REAL);
}

void MeasurementComponent::sendBool(int number, bool value) {
  if (component_base::ContactDescriptor* c = contact(number)) {
    // Kind 0 makes outputValue() read lastInteger, so a flag comes back as exactly 0 or 1.
    c->hasValue = 1, c->valueKind = 0, c->lastInteger = value ? 1 : 0;
    c->companionText = helpString();
  }
  if (isRunning()) SendContactValue(number, helpString(), value ? 1 : 0, BUS_INT);
}

void MeasurementComponent::sendFloats(int number, std::span<const float> values, bool reported) {
  if (!isRunning() || values.empty() || g_arrayDepth >= kMaxArrayDepth) return;
  if (values.size() > static_cast<std::size_t>(INT32_MAX)) return;
  const component_base::DeliveryScope chain(m_ownWindow, deliveryMark());
  if (!chain.entered()) return;
  ++g_arrayDepth;
  const automation::LentArray loan(values);
  const auto count = static_cast<std::int32_t>(values.size());
  if (reported) MirrorArrayToWatch(number, loan.reference(), count);
  // Indexing, not iterating: a partner may announce links while we deliver.
  for (std::size_t i = 0; i < partnerLinks().size(); ++i) {
    const component_base::PartnerLink link = partnerLinks()[i];
    if (link.ownContact != number || !link.partnerDispatch ||
        !platform::isWindow(link.partnerWindow) ||
        automation::isLinkMuted(m_ownWindow, number, link.partnerWindow, link.partnerContact))
      continue;
    const int* mark = link.partnerComponent ? &link.partnerComponent->deliveryMark() : nullptr;
    if (chain.admit(link.partnerWindow, mark) != component_base::DeliveryScope::Verdict::Deliver) {
      ReportCutLoop(number);
      continue;
    }
    invokeMethod(
        link.partnerDispatch, dispid::RefreshData2,
        {Variant::i4(static_cast<std::int32_t>(m_ownWindow)), Variant::i4(link.partnerContact),
         Variant::text(helpString()), Variant::i4(loan.reference()), Variant::i4(count),
         Variant::i4(component_base::kArrayFloats)});
  }
  --g_arrayDepth;
}

std::int32_t MeasurementComponent::RefreshData(std::int32_t sender, std::int32_t number,
                                               const QString& text, std::int32_t value,
                                               std::int32_t type) {
  component_base::ContactDescriptor* c = contact(number);
  // Only contacts on side 1, the inputs, take data. The base gets the message in every case, also
  // for outputs and unknown numbers.
  if (c && c->side == 1) {
    switch (type) {
      case component_base::BUS_INT:
        // Stored before onValue() runs, so a handler that looks at the contact already finds the
        // new value.
        c->hasValue = 1, c->valueKind = 0, c->lastInteger = value;
        onValue(number, value);
        break;
      case component_base::BUS_REAL:
      case component_base::BUS_REAL7:
      case component_base::BUS_REAL8:
        // The integer carries the bit pattern of a float and is not converted by value: 1065353216
        // (0x3F800000) arrives as 1.0.
        c->hasValue = 1, c->valueKind = 1, c->lastReal = component_base::floatFromBits(value);
        onValue(number, c->lastReal);
        break;
      default:
        break;  // text has no meaning for a measurement input
    }
  }
  return CQovBasicOle::RefreshData(sender, number, text, value, type);
}

std::int32_t MeasurementComponent::RefreshData2(std::int32_t sender, std::int32_t number,
                                                const QString& text, std::int32_t arrayRef,
                                                std::int32_t count, std::int32_t code) {
  component_base::ContactDescriptor* c = contact(number);
  if (c && c->side == 1 && code == component_base::kArrayFloats) {
    const std::span<const float> values = automation::borrowedFloats(arrayRef, count);
    if (!values.empty()) {
      // The newest sample stands for the whole array wherever a single value of this contact is
      // read. The array itself is only borrowed, so a handler that needs it later must copy it.
      c->hasValue = 1, c->valueKind = 1, c->lastReal = values.back();
      onArray(number, values);
    }
  }
  return CQovBasicOle::RefreshData2(sender, number, text, arrayRef, count, code);
}

}  // namespace measurement
