#pragma once
// Delivering arrived values to the components, on the user-interface thread: the fail-over
// through each component's chain of previous sources.

#include "opc/opctables.h"
#include "opc/outbox.h"

namespace opc {

// The components as the delivery sees them.
class ComponentSink {
 public:
  // The component's window exists and its item and server lists (properties 9, 10) are not empty.
  virtual bool accepts(platform::HWND component) = 0;
  // Method 15 with the value and the quality.
  virtual void deliver(platform::HWND component, const automation::Variant& value,
                       std::uint16_t quality) = 0;
  // The project's components changed (a new run): what the sink keeps about them goes.
  virtual void forgetComponents() {}

 protected:
  ~ComponentSink() = default;
};

// The sink of the running program: the component's window, reached through its direct interface
// (automation::IOpcValueTarget) or else its dispatch. What it found for a window is kept and
// checked against the component's record at every value.
ComponentSink& windowSink();

// Hands one arrived value to every component naming the item: each gets it unless an earlier
// source of its own currently supplies the value; a good value, or any value of the component's
// last source, is delivered. The table's owner entries are the user-interface thread's.
void deliverArrival(HostTable& table, const Arrival& arrival, ComponentSink& sink);

}  // namespace opc
