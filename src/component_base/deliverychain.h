#pragma once
// The delivery chain: the components whose deliveries are under way on the user-interface thread,
// outermost first. Deliveries are synchronous, so a value that comes back to a component it
// already passed through (a feedback link, a cycle of forwarding components) would go round again
// from inside its own delivery, and since a link ends at both twins of a component the work
// doubled with each round. A value therefore never re-enters a component of its chain: the
// delivery to it is left out and the loop goes on with the next value. A reply sent back from an
// input contact to its sources (the report's "setStatus" for a handled pulse) is exempt: it goes
// against the flow, to a component that only listens there.

#include <array>
#include <cstdint>

#include "platform/wintypes.h"

namespace component_base {

// Nested deliveries beyond this depth are dropped, so a chain of forwarding components cannot
// overflow the stack.
inline constexpr int kMaxDeliveryDepth = 256;
// What one value may cost in all, counted from the outermost delivery: chains that never repeat a
// component can still fan out without end in a dense enough net of links.
inline constexpr std::int64_t kMaxChainDeliveries = std::int64_t{1} << 20;

// One chain per process, shared by every module; everything runs on the user-interface thread.
// Inline below: a delivery is a hop of a few nanoseconds.
struct DeliveryChainState {
  std::array<platform::HWND, kMaxDeliveryDepth> chain{};
  int depth = 0;
  std::int64_t deliveries = 0;  // since the chain was last empty
  bool cutReported = false;
};
extern DeliveryChainState g_deliveryChain;

class DeliveryScope {
 public:
  // Enters the sender into the chain; not entered when the chain is at its depth bound.
  // `senderMark` counts the sender's deliveries under way, so that a partner of the components'
  // base is found in the chain at once, whatever its depth.
  DeliveryScope(platform::HWND sender, int& senderMark)
      : m_state(g_deliveryChain), m_senderMark(senderMark) {
    if (m_state.depth >= kMaxDeliveryDepth) return;
    if (m_state.depth == 0) m_state.deliveries = 0;
    m_state.chain[static_cast<std::size_t>(m_state.depth++)] = sender;
    ++m_senderMark;
    m_entered = true;
  }
  ~DeliveryScope() {
    if (!m_entered) return;
    --m_state.depth;
    --m_senderMark;
  }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;

  bool entered() const { return m_entered; }
  enum class Verdict { Deliver, InChain, OverBudget };
  // Whether the value may go to the partner: not when it has used up its deliveries, nor when
  // the partner is in the chain already (the caller lets replies through). `partnerMark` is the
  // partner's mark when it is a component of the base; without one the chain is searched.
  Verdict admit(platform::HWND partner, const int* partnerMark) const {
    if (!m_entered || ++m_state.deliveries > kMaxChainDeliveries) return Verdict::OverBudget;
    if (partnerMark) return *partnerMark > 0 ? Verdict::InChain : Verdict::Deliver;
    for (int i = 0; i < m_state.depth; ++i)
      if (m_state.chain[static_cast<std::size_t>(i)] == partner) return Verdict::InChain;
    return Verdict::Deliver;
  }
  // True for the first cut since the last run start: that one is reported.
  static bool firstCutOfRun();
  // A project start: the next cut is reported again.
  static void newRun();

 private:
  DeliveryChainState& m_state;
  bool m_entered = false;
  int& m_senderMark;
};

}  // namespace component_base
