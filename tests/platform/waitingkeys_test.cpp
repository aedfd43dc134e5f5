#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "platform/waitingkeys.h"
#include "platform/wintypes.h"

using platform::HWND;
using platform::LPARAM;
using platform::MessageKey;
using platform::UINT;
using platform::WaitingKeys;
using platform::WPARAM;

namespace {

std::tuple<HWND, UINT, WPARAM, LPARAM> asTuple(const MessageKey& k) {
  return {k.target, k.message, k.wParam, k.lParam};
}

}  // namespace

// Random inserts and erases over a small key space (so keys collide, runs form and the table
// grows) checked against an ordered set after every step: an erase that closes its gap wrongly
// leaves a key unreachable, which the next insert of that key reports as new.
TEST(WaitingKeys, AgreeWithAReferenceSetThroughGrowthAndErases) {
  std::mt19937 random(7);
  WaitingKeys keys;
  std::set<std::tuple<HWND, UINT, WPARAM, LPARAM>> reference;
  for (int step = 0; step < 40000; ++step) {
    const MessageKey k{static_cast<HWND>(0x10000 + random() % 300), 0x4E4u,
                       static_cast<WPARAM>(random() % 7), 0};
    if (step == 20000) {
      keys.clear();
      reference.clear();
    }
    if (random() % 3 != 0) {
      ASSERT_EQ(keys.insert(k), reference.insert(asTuple(k)).second) << "step " << step;
    } else {
      keys.erase(k);
      reference.erase(asTuple(k));
    }
    ASSERT_EQ(keys.size(), reference.size()) << "step " << step;
  }
  for (const auto& [t, m, w, l] : reference) EXPECT_FALSE(keys.insert({t, m, w, l}));
}
