#pragma once
// The keys of the coalesced messages waiting in the posted queue. A load keeps tens of thousands
// waiting and asks for each once: an open-addressed table in one block, without a node to
// allocate and chase per key.

#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

struct MessageKey {
  HWND target = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;

  friend bool operator==(const MessageKey&, const MessageKey&) = default;
};

class WaitingKeys {
 public:
  // False when the key is there already.
  bool insert(const MessageKey& key);
  void erase(const MessageKey& key);
  void clear();
  std::size_t size() const { return m_size; }

 private:
  struct Slot {
    MessageKey key;
    bool used = false;
  };
  std::size_t slotOf(const MessageKey& key) const;
  void grow();

  std::vector<Slot> m_slots;  // a power of two in size, at most half full
  std::size_t m_size = 0;
};

}  // namespace platform
