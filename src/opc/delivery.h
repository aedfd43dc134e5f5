#pragma once
// Delivering arrived values to the components, on the user-interface thread: the fail-over
// through each component's chain of previous sources.

#include <unordered_map>

#include "opc/opctables.h"
#include "opc/outbox.h"

namespace automation {
class IDispatch;
class IOpcValueTarget;
}  // namespace automation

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
  // The project's components changed (a new run): what the sink keeps about them goes.
  virtual void forgetComponents() {}

 protected:
  ~ComponentSink() = default;
};

// The sink of the running program: the components of a session's table, found by their windows
// and reached through their direct interface (automation::IOpcValueTarget) or else their
// dispatch. What it found for a window is kept until the window is gone or the components change.
class WindowSink final : public ComponentSink {
 public:
  explicit WindowSink(const project::CCommon& common) : m_common(common) {}
  bool accepts(platform::HWND component) override;
  void deliver(platform::HWND component, const automation::Variant& value,
               std::uint16_t quality) override;
  void forgetComponents() override;
  const project::CCommon& common() const { return m_common; }

 private:
  struct KnownComponent {
    automation::IDispatch* dispatch = nullptr;
    automation::IOpcValueTarget* target = nullptr;
  };
  // Null once the component's window is gone.
  const KnownComponent* find(platform::HWND window);

  const project::CCommon& m_common;
  std::unordered_map<platform::HWND, KnownComponent> m_known;
  platform::HWND m_lastWindow = 0;
  KnownComponent* m_last = nullptr;
};

// Hands one arrived value to every component naming the item: each gets it unless an earlier
// source of its own currently supplies the value; a good value, or any value of the component's
// last source, is delivered. The table's owner entries are the user-interface thread's.
void deliverArrival(HostTable& table, const Arrival& arrival, ComponentSink& sink);

}  // namespace opc
