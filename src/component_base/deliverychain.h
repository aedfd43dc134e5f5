#pragma once
// The delivery chain: the components whose deliveries are under way on the user-interface thread,
// outermost first. Deliveries are synchronous, so a value that comes back to a component it
// already passed through (a feedback link, a cycle of forwarding components) would go round again
// from inside its own delivery, and since a link ends at both twins of a component the work
// doubled with each round. A value therefore never re-enters a component of its chain: the
// delivery to it is left out and the loop goes on with the next value.

#include <cstdint>

#include "platform/wintypes.h"

namespace component_base {

// Nested deliveries beyond this depth are dropped, so a chain of forwarding components cannot
// overflow the stack.
inline constexpr int kMaxDeliveryDepth = 256;
// What one value may cost in all, counted from the outermost delivery: chains that never repeat a
// component can still fan out without end in a dense enough net of links.
inline constexpr std::int64_t kMaxChainDeliveries = std::int64_t{1} << 20;

class DeliveryScope {
 public:
  // Enters the sender into the chain; not entered when the chain is at its depth bound.
  explicit DeliveryScope(platform::HWND sender);
  ~DeliveryScope();
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;

  bool entered() const { return m_entered; }
  // Whether the value may go to the partner: not when the partner is in the chain already or the
  // value has used up its deliveries.
  bool admits(platform::HWND partner) const;
  // True for the first cut since the last run start: that one is reported.
  static bool firstCutOfRun();
  // A project start: the next cut is reported again.
  static void newRun();

 private:
  bool m_entered = false;
};

}  // namespace component_base
