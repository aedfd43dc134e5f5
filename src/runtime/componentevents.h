#pragma once
// The host's answers to component events (dispids 101 … 182): a table from dispid to handler in
// which each subsystem registers its own. The views hand every event of their controls to
// dispatchComponentEvent.

#include <cstdint>
#include <functional>
#include <span>

#include "automation/variant.h"

namespace project {
class CCommon;
class PageView;
class Session;
}

namespace runtime {

// One event as a handler sees it: the view it arrived at and the record of the control that
// fired it.
struct ComponentEvent {
  project::PageView& view;
  int record;
  automation::DISPID dispid;
  std::span<automation::Variant> args;

  bool inDesignView() const;
  // The session of the view the event came from.
  project::Session& session() const;
  project::CCommon& common() const;
  // The k-th argument as an integer; 0 when there is none.
  std::int32_t i4(size_t k) const { return k < args.size() ? args[k].toInt() : 0; }
};

using EventHandler = std::function<void(ComponentEvent& event)>;

// Registers `handler` for every dispid from `first` to `last`; a later registration replaces an
// earlier one (a subsystem taking over what a stand-in did).
void registerEventHandler(automation::DISPID first, automation::DISPID last, EventHandler handler);

// Runs the handler registered for the dispid; events without one are accepted and do nothing.
void dispatchComponentEvent(project::PageView& view, int record, automation::DISPID dispid,
                            std::span<automation::Variant> args);

// Writes through a by-reference argument; other arguments are left alone.
void writeOut(automation::Variant& arg, const automation::Variant& value);

// The record of a live component window named by an event argument; -1 otherwise.
int liveRecordOf(const project::CCommon& common, const automation::Variant& window);

}  // namespace runtime
