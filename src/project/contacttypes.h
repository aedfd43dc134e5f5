#pragma once
// Contact types and sides: names, letters, colours and which types may be linked.

#include <QString>
#include <cstdint>

namespace project {

enum ContactType : std::int32_t {
  OUT_SIGNAL = 1,
  IN_SIGNAL = 2,
  OUT_BOOL = 3,
  IN_BOOL = 4,
  OUT_POLYSIGNAL = 5,
  IN_POLYSIGNAL = 6,
  OUT_CONTROLS = 7,
  IN_CONTROLS = 8,
  OUT_POWER = 9,
  IN_POWER = 10,
  OUT_ALL = 11,
  IN_ALL = 12,
  OUT_STRING = 13,
  IN_STRING = 14,
  OUT_PARRAY = 17,
  IN_PARRAY = 18,
  OUT_MANAGE = 19,
  IN_MANAGE = 20,
  OUT_PARRAY_STRING = 21,
  IN_PARRAY_STRING = 22,
  OUT_EXCEL_INTERFACE = 23,
  IN_EXCEL_INTERFACE = 24,
  OUT_DOUBLE = 25,
  IN_DOUBLE = 26,
};

enum ContactSide : std::int32_t { SIDE_LEFT = 1, SIDE_RIGHT = 2, SIDE_TOP = 5, SIDE_BOTTOM = 6 };

// Link colour of a link with a MANAGE end.
inline constexpr std::uint32_t kManageLinkColour = 0x098AFF;

struct ContactTypeStyle {
  const char* name;    // "FORBIDDEN" for types outside the table
  const char* letter;  // "" for types without one
  bool hasContactColours;
  std::uint32_t lineColour, fillColour, linkColour, paleColour;
};

const ContactTypeStyle& contactTypeStyle(std::int32_t type);
QString ContactTypeName(std::int32_t type);
std::uint32_t LinkColourOf(std::int32_t type);
std::uint32_t PaleColourOf(std::int32_t type);
bool AreContactsCompatible(std::int32_t a, std::int32_t b);

// Colour and orientation of a new link from its two end types.
struct LinkLook {
  std::uint32_t colour;
  bool isVertical;
};
LinkLook linkLookOf(std::int32_t firstType, std::int32_t secondType);

}  // namespace project
