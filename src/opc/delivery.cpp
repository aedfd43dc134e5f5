#include "opc/delivery.h"

#include <array>
#include <unordered_map>

#include "automation/dispatch.h"
#include "automation/opcvaluetarget.h"
#include "platform/messagetarget.h"
#include "project/common.h"

namespace opc {

using automation::Variant;

namespace {

// The component's dispatch while its window lives; null once it is gone.
automation::IDispatch* dispatchOf(const project::CCommon& common, platform::HWND window) {
  int index = common.findRecordByWindow(window);
  if (index == project::kNoRecord)
    for (int i = 0; i < common.recordCount() && index == project::kNoRecord; ++i)
      if (common.record(i).controlWindow() == window) index = i;
  if (index == project::kNoRecord) return nullptr;
  const project::ComponentRecord& r = common.record(index);
  return r.hasLiveControl() && r.controlWindow() == window ? r.dispatch() : nullptr;
}

// A negative result of the call counts as no text.
bool hasText(automation::IDispatch* d, automation::DISPID id) {
  Variant v;
  return d->invoke(id, automation::InvokeKind::PropertyGet, {}, &v) >= 0 && !v.toText().isEmpty();
}

ItemOwner* ownerIn(OpcItem* item, platform::HWND component) {
  if (!item) return nullptr;
  for (ItemOwner& o : item->owners)
    if (o.component == component) return &o;
  return nullptr;
}

// An earlier source of the component has its value delivered. The chain is bounded by the table's
// size, so a damaged chain cannot loop.
bool earlierSourceDelivers(HostTable& table, const ItemOwner& owner) {
  // For a component with sources A, B, C, the walk for C looks at B and then A, and ends at A's
  // invalid previous location.
  ItemLocation at = owner.previous;
  for (int steps = 0; at.valid() && steps < 1 << 20; ++steps) {
    const ItemOwner* earlier = ownerIn(table.item(at), owner.component);
    if (!earlier) return false;
    if (earlier->delivered) return true;
    at = earlier->previous;
  }
  return false;
}

}  // namespace

bool WindowSink::accepts(platform::HWND component) {
  const KnownComponent* c = find(component);
  if (!c) return false;
  if (c->target) return c->target->namesItemsAndServers();
  return hasText(c->dispatch, 9) && hasText(c->dispatch, 10);
}

void WindowSink::deliver(platform::HWND component, const Variant& value, std::uint16_t quality) {
  const KnownComponent* c = find(component);
  if (!c) return;
  if (c->target) {
    c->target->takeOpcValue(value, quality);
    return;
  }
  std::array<Variant, 2> args = {value, Variant::i2(static_cast<std::int16_t>(quality))};
  Variant ignored;
  c->dispatch->invoke(15, automation::InvokeKind::Method, args, &ignored);
}

void WindowSink::forgetComponents() {
  m_known.clear();
  m_last = nullptr;
}

const WindowSink::KnownComponent* WindowSink::find(platform::HWND window) {
  if (!platform::isWindow(window)) {
    m_known.erase(window);
    m_last = nullptr;
    return nullptr;
  }
  // The delivery asks twice for one component in a row: whether it accepts, then with the value.
  if (m_last && m_lastWindow == window) return m_last;
  auto [it, added] = m_known.try_emplace(window);
  KnownComponent& c = it->second;
  if (added || !c.dispatch) {
    c.dispatch = dispatchOf(m_common, window);
    c.target = dynamic_cast<automation::IOpcValueTarget*>(c.dispatch);
  }
  if (!c.dispatch) return nullptr;
  // Elements of the map stay where they are until erased.
  m_lastWindow = window;
  m_last = &c;
  return &c;
}

void deliverArrival(HostTable& table, const Arrival& arrival, ComponentSink& sink) {
  OpcItem* item = table.item(arrival.at);
  if (!item) return;
  for (ItemOwner& owner : item->owners) {
    // Cleared before the checks, so a bad value releases the chain: when A (not the last source)
    // arrives with quality 0, its mark stays false and B's next good arrival is delivered. Once A
    // arrives good again, B is held back.
    owner.delivered = false;  // a new value: not yet handed over
    if (!sink.accepts(owner.component)) continue;
    if (earlierSourceDelivers(table, owner)) continue;
    if (!isGoodQuality(arrival.quality) && !owner.lastSource) continue;
    sink.deliver(owner.component, arrival.value, arrival.quality);
    owner.delivered = true;
  }
}

}  // namespace opc
