#pragma once
// A small container for component tests: it creates real components from their modules, answers
// the events a host must answer (103, 109), records every event and announces links.

#include <memory>
#include <vector>

#include "automation/controlsite.h"
#include "automation/dispatchcall.h"
#include "platform/usermessages.h"
#include "platform/widgets/window.h"

namespace testsupport {

struct RecordedEvent {
  int controlId;
  automation::DISPID dispid;
  std::vector<automation::Variant> args;  // values as fired
};

class BusHost : public automation::IEventSink {
 public:
  BusHost();
  ~BusHost();

  // Creates a component of the ProgID in the design view (or the operator view) with its
  // identifier set; returns its index.
  int create(const char* progId, bool operatorTwin = false);
  automation::IDispatch* dispatch(int i) const {
    return m_sites[static_cast<size_t>(i)]->dispatch();
  }
  platform::HWND window(int i) const { return m_sites[static_cast<size_t>(i)]->window(); }
  automation::ControlSite& site(int i) { return *m_sites[static_cast<size_t>(i)]; }

  // Announces a link on both ends, as the host does.
  void link(int from, int fromContact, int to, int toContact);
  void sendToAll(platform::UINT message, platform::WPARAM w, platform::LPARAM l);
  void setRunning(bool running) { sendToAll(platform::kMsgRunState, running ? 1 : 0, 0); }

  std::vector<RecordedEvent> eventsOf(automation::DISPID dispid) const;
  void clearEvents() { m_events.clear(); }
  // When false, event 109 is left unanswered (no partner dispatch).
  bool answerPartners = true;

  void onControlEvent(int controlId, automation::DISPID dispid,
                      std::span<automation::Variant> args) override;

  platform::Window frame;
  platform::Window* designView;
  platform::Window* operatorView;

 private:
  std::vector<std::unique_ptr<automation::ControlSite>> m_sites;
  std::vector<RecordedEvent> m_events;
  bool m_creatingOperator = false;
};

}  // namespace testsupport
