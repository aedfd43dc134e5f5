#pragma once
// What the host keeps of one declared contact of a component.

#include <QString>
#include <cstdint>
#include <vector>

namespace project {

inline constexpr int kMaxContacts = 100;

// Which of the value fields the last report for a contact filled (events 161 … 164). A universal
// contact carries any kind, so it is shown by the kind it last received.
enum class ContactValueKind : std::uint8_t { None, Float, Int, Text, Array };

struct ContactSlot {
  std::uint8_t connected = 0;  // 1 once a link has been attached
  std::uint8_t flagA = 0;
  std::uint8_t flagB = 0;
  std::uint8_t present = 0;  // 1 for a declared contact
  std::uint8_t dragMark = 0;
  std::int32_t side = 0;
  std::int32_t number = 0;
  std::int32_t linkSlot = 0;
  std::int32_t extra = 0;
  std::int32_t type = 0;
  float xFraction = 0;
  float yFraction = 0;  // 1 - the declared fraction: the design view's y axis points up
  QString name;
  QString description;
  QString letter;
  std::uint32_t lineColour = 0;
  std::uint32_t fillColour = 0;
  std::uint32_t currentColour = 0;
  std::int32_t hotSpot[4] = {0, 0, 0, 0};
  float valueFloat = 0;  // for an array: the reported count, one more than its elements
  std::int32_t valueInt = 0;
  QString valueText;
  ContactValueKind valueKind = ContactValueKind::None;
  // In a design twin's slot: which twin made the last value report that its twin has not
  // echoed yet (0 none, 1 the design twin, 2 the operator twin); see runtime::storeContactValue.
  std::uint8_t unpairedReport = 0;
};

// The 100 contact slots of a record, contact number n in slot n - 1. Storage grows only as far
// as slots are written, so records without contacts stay small; unwritten slots read as fresh.
class ContactSlots {
 public:
  // Slot by index 0 … 99; beyond the written ones a fresh (absent) slot.
  const ContactSlot& operator[](int index) const;
  // Slot for writing; grows the storage. index must be 0 … 99.
  ContactSlot& at(int index);
  int writtenCount() const { return static_cast<int>(m_slots.size()); }
  // The unbroken run of present slots from slot 0.
  int presentCount() const;

 private:
  std::vector<ContactSlot> m_slots;
};

}  // namespace project
