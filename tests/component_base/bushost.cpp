/*
 * Plays the container around the components: it makes them, tells them about links and answers
 * what they ask. Components call back into onControlEvent while create and link are still running,
 * so the state it reads must be set before those calls.
 */
#include "bushost.h"

#include "automation/classregistry.h"
#include "automation/standarddispids.h"
#include "platform/messages.h"

namespace testsupport {

using namespace automation;

BusHost::BusHost()
    : designView(new platform::Window(&frame)), operatorView(new platform::Window(&frame)) {}

BusHost::~BusHost() {
  // Done while all members are alive: m_events is declared after m_sites and would be destroyed
  // first, leaving a closing control's event nowhere to go.
  for (auto& s : m_sites) s->destroy();
}

int BusHost::create(const char* progId, bool operatorTwin) {
  platform::Guid clsid;
  if (failed(classes::clsidFromProgId(QString::fromLatin1(progId), &clsid))) return -1;
  const int index = static_cast<int>(m_sites.size());
  auto site = std::make_unique<ControlSite>();
  ControlCreateParams p;
  p.parent = operatorTwin ? operatorView->handle() : designView->handle();
  p.controlId = 34000 + index;
  p.sink = this;
  // Set before creation because event 103 arrives during it, when the site is not yet in m_sites.
  m_creatingOperator = operatorTwin;
  if (failed(site->create(clsid, p))) return -1;
  m_creatingOperator = false;
  putProperty(site->dispatch(), automation::dispid::uniqueIdent,
              Variant::i4(static_cast<std::int32_t>(site->window())));
  m_sites.push_back(std::move(site));
  return index;
}

void BusHost::link(int from, int fromContact, int to, int toContact) {
  const auto wa = static_cast<std::int32_t>(window(from)),
             wb = static_cast<std::int32_t>(window(to));
  // Each end gets its own window and contact first, then the partner's: link(a, 2, b, 1) tells b
  // (b, 1, a, 2).
  invokeMethod(
      dispatch(from), automation::dispid::connectionInfo,
      {Variant::i4(wa), Variant::i4(fromContact), Variant::i4(wb), Variant::i4(toContact)});
  invokeMethod(
      dispatch(to), automation::dispid::connectionInfo,
      {Variant::i4(wb), Variant::i4(toContact), Variant::i4(wa), Variant::i4(fromContact)});
}

void BusHost::sendToAll(platform::UINT message, platform::WPARAM w, platform::LPARAM l) {
  for (auto& s : m_sites)
    if (s->isLive()) platform::sendMessage(s->window(), message, w, l);
}

std::vector<RecordedEvent> BusHost::eventsOf(DISPID dispid) const {
  std::vector<RecordedEvent> out;
  for (const auto& e : m_events)
    if (e.dispid == dispid) out.push_back(e);
  return out;
}

void BusHost::onControlEvent(int controlId, DISPID dispid, std::span<Variant> args) {
  RecordedEvent e{controlId, dispid, {}};
  // Stores the value behind a reference, so the record neither changes with the answers written
  // below nor dangles after the event.
  for (const Variant& a : args) e.args.push_back(a.value());
  m_events.push_back(e);
  if (dispid == 103 && m_creatingOperator && !args.empty()) args[0].target() = Variant::i4(1);
  if (dispid == 109 && answerPartners && args.size() == 3) {
    const auto partner = static_cast<platform::HWND>(args[0].toInt());
    for (auto& s : m_sites) {
      if (s->window() != partner || !s->isLive()) continue;
      Variant me;
      getProperty(s->dispatch(), automation::dispid::meDispatch, VT_DISPATCH, me);
      // Arguments 1 and 2 are the component's own variables, filled with the partner's interface
      // and caption.
      args[1].target() = me;
      args[2].target() = Variant::text(getTextProperty(s->dispatch(), automation::dispid::Caption));
    }
  }
}

}  // namespace testsupport
