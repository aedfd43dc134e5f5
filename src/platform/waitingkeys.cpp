#include "platform/waitingkeys.h"

namespace platform {

namespace {

std::size_t hashOf(const MessageKey& k) {
  std::uint64_t h = k.target;
  for (std::uint64_t part :
       {std::uint64_t{k.message}, std::uint64_t{k.wParam}, static_cast<std::uint64_t>(k.lParam)})
    h = (h ^ part) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace

// The slot holding the key, or the free slot where it belongs (linear probing).
std::size_t WaitingKeys::slotOf(const MessageKey& key) const {
  const std::size_t mask = m_slots.size() - 1;
  std::size_t i = hashOf(key) & mask;
  while (m_slots[i].used && !(m_slots[i].key == key)) i = (i + 1) & mask;
  return i;
}

void WaitingKeys::grow() {
  std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
  old.swap(m_slots);
  for (const Slot& s : old)
    if (s.used) m_slots[slotOf(s.key)] = s;
}

bool WaitingKeys::insert(const MessageKey& key) {
  if ((m_size + 1) * 2 > m_slots.size()) grow();
  Slot& slot = m_slots[slotOf(key)];
  if (slot.used) return false;
  slot = {key, true};
  ++m_size;
  return true;
}

void WaitingKeys::erase(const MessageKey& key) {
  if (m_slots.empty()) return;
  const std::size_t mask = m_slots.size() - 1;
  std::size_t hole = slotOf(key);
  if (!m_slots[hole].used) return;
  m_slots[hole].used = false;
  --m_size;
  // Close the gap: a later key of the same run moves into the hole when the hole lies on its
  // probe path (between its home slot and where it sits), so every key stays reachable.
  for (std::size_t i = (hole + 1) & mask; m_slots[i].used; i = (i + 1) & mask) {
    const std::size_t home = hashOf(m_slots[i].key) & mask;
    const bool holeOnPath = ((i - home) & mask) >= ((i - hole) & mask);
    if (!holeOnPath) continue;
    m_slots[hole] = m_slots[i];
    m_slots[i].used = false;
    hole = i;
  }
}

void WaitingKeys::clear() {
  m_slots.clear();
  m_size = 0;
}

}  // namespace platform
