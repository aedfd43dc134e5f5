#pragma once
// Delivering arrived values to the components, on the user-interface thread: the fail-over
// through each component's chain of previous sources.

#include "opc/opctables.h"
#include "opc/outbox.h"

namespace project {
class CCommon;
}

namespace opc {

// The components as the delivery sees them.
class ComponentSink {
 public:
  // The component's window exists and its item and server lists (properties 9, 10) are not empty.
  virtual bool accepts(platform::HWND component) = 0;
  // Method 15 with the value and the quality.
  virtual void deliver(platform::HWND component, const automation::Variant& value,
                       std::uint16_t quality) = 0;

 protected:
  ~ComponentSink() = default;
};

// The sink of the running program: the component's window, reached through its dispatch.
// The components of a session's table, found by their windows.
class WindowSink final : public ComponentSink {
 public:
  explicit WindowSink(const project::CCommon& common) : m_common(common) {}
  bool accepts(platform::HWND component) override;
  void deliver(platform::HWND component, const automation::Variant& value,
               std::uint16_t quality) override;

 private:
  const project::CCommon& m_common;
};

// Hands one arrived value to every component naming the item: each gets it unless an earlier
// source of its own currently supplies the value; a good value, or any value of the component's
// last source, is delivered. The table's owner entries are the user-interface thread's.
void deliverArrival(HostTable& table, const Arrival& arrival, ComponentSink& sink);

}  // namespace opc
