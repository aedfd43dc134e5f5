/*
 * Keeps contact slots in a vector that grows on writing; reads outside it share one static default
 * slot.
 */
#include "project/contactslot.h"

namespace project {

const ContactSlot& ContactSlots::operator[](int index) const {
  static const ContactSlot fresh;
  if (index < 0 || index >= static_cast<int>(m_slots.size())) return fresh;
  return m_slots[static_cast<size_t>(index)];
}

// Growing can move the storage, so references from earlier calls may no longer be valid.
ContactSlot& ContactSlots::at(int index) {
  if (index >= static_cast<int>(m_slots.size())) m_slots.resize(static_cast<size_t>(index) + 1);
  return m_slots[static_cast<size_t>(index)];
}

int ContactSlots::presentCount() const {
  int n = 0;
  while (n < static_cast<int>(m_slots.size()) && n < kMaxContacts && m_slots[n].present) ++n;
  return n;
}

}  // namespace project
