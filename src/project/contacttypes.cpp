/*
 * Answers how a contact type looks, which two types may be joined and how the link between them is
 * drawn. Names and colours come from one table indexed by type number, and every lookup passes
 * through contactTypeStyle, which turns unknown numbers into row 0. Compatibility has its own
 * table of ordered pairs, independent of the styles.
 */
#include "project/contacttypes.h"

#include <utility>

namespace project {
namespace {

// The position of a row is its type number; the numbers in the comments are not checked by
// anything. A row inserted in the middle would shift the look of all later types, and one added at
// the end also needs the upper bound in contactTypeStyle raised.
constexpr ContactTypeStyle kStyles[] = {
    /* 0 */ {"FORBIDDEN", "", false, 0, 0, 0xFF8000, 0xFFFFFF},
    /* 1 */ {"OUT_SIGNAL", "F", true, 0x008000, 0xA6FFA6, 0x008000, 0xA6FFA6},
    /* 2 */ {"IN_SIGNAL", "F", true, 0x008000, 0xA6FFA6, 0x008000, 0xA6FFA6},
    /* 3 */ {"OUT_BOOL", "B", true, 0x000080, 0xA6A6FF, 0x000080, 0xA6A6FF},
    /* 4 */ {"IN_BOOL", "B", true, 0x000080, 0xA6A6FF, 0x000080, 0xA6A6FF},
    /* 5 */ {"OUT_POLYSIGNAL", "", true, 0xFF9623, 0xFFDCB4, 0xFF9623, 0xFFDCB4},
    /* 6 */ {"IN_POLYSIGNAL", "", true, 0xFF9623, 0xFFDCB4, 0xFF9623, 0xFFDCB4},
    /* 7 */ {"OUT_CONTROLS", "", true, 0x48B4AF, 0x9ED8D5, 0x00B0B0, 0x9ED8D5},
    /* 8 */ {"IN_CONTROLS", "", true, 0x48B4AF, 0x9ED8D5, 0x00B0B0, 0x9ED8D5},
    /* 9 */ {"OUT_POWER", "", true, 0x959500, 0xC8C800, 0x959500, 0x959500},
    /* 10 */ {"IN_POWER", "", true, 0x959500, 0xC8C800, 0x959500, 0x959500},
    /* 11 */ {"OUT_ALL", "...", true, 0x00DC00, 0xE8FFE8, 0x00DC00, 0xE8FFE8},
    /* 12 */ {"IN_ALL", "...", true, 0x00DC00, 0xE8FFE8, 0x00DC00, 0xE8FFE8},
    /* 13 */ {"OUT_STRING", "T", true, 0x000000, 0xC0C0C0, 0x000000, 0xC0C0C0},
    /* 14 */ {"IN_STRING", "T", true, 0x000000, 0xC0C0C0, 0x000000, 0xC0C0C0},
    /* 15 */ {"FORBIDDEN", "", false, 0, 0, 0xFF8000, 0xFFFFFF},
    /* 16 */ {"FORBIDDEN", "", false, 0, 0, 0xFF8000, 0xFFFFFF},
    /* 17 */ {"OUT_PARRAY", "A", true, 0xFF6A6A, 0xFFDFDF, 0xFF6A6A, 0xFFE9E9},
    /* 18 */ {"IN_PARRAY", "A", true, 0xFF6A6A, 0xFFDFDF, 0xFF6A6A, 0xFFE9E9},
    /* 19 */ {"OUT_MANAGE", "i", true, 0x30C4F4, 0xCDFAFF, 0x098AFF, 0xCDFAFF},
    /* 20 */ {"IN_MANAGE", "i", true, 0x30C4F4, 0xCDFAFF, 0x098AFF, 0xCDFAFF},
    /* 21 */ {"OUT_PARRAY_STRING", "A", true, 0x777639, 0xBABB5E, 0x777639, 0xBABB5E},
    /* 22 */ {"IN_PARRAY_STRING", "A", true, 0x777639, 0xBABB5E, 0x777639, 0xBABB5E},
    /* 23 */ {"OUT_EXCEL_INTERFACE", "E", true, 0x1DE6B5, 0xA0E6B5, 0x1DE6B5, 0xA0E6B5},
    /* 24 */ {"IN_EXCEL_INTERFACE", "E", true, 0x1DE6B5, 0xA0E6B5, 0x1DE6B5, 0xA0E6B5},
    /* 25 */ {"OUT_DOUBLE", "", false, 0, 0, 0x00A600, 0xC0FFC0},
    /* 26 */ {"IN_DOUBLE", "", false, 0, 0, 0x00A600, 0xC0FFC0},
};

// Each pair is in argument order, first a, then b: {2, 1} accepts (2, 1) but not (1, 2). Types
// that may be joined either way round need both orders, as 19 and 20 have.
constexpr std::pair<int, int> kCompatiblePairs[] = {
    {2, 1},   {6, 5},   {26, 25}, {7, 2},   {8, 1},   {8, 3},   {4, 7},   {4, 3},   {14, 13},
    {18, 17}, {16, 15}, {20, 19}, {19, 20}, {22, 21}, {21, 22}, {24, 23}, {23, 24},
};

bool isManage(std::int32_t t) {
  return t == OUT_MANAGE || t == IN_MANAGE;
}
bool isAll(std::int32_t t) {
  return t == OUT_ALL || t == IN_ALL;
}

}  // namespace

const ContactTypeStyle& contactTypeStyle(std::int32_t type) {
  // Out-of-range numbers such as -1 or 27 get row 0, so callers can pass a type unchecked.
  if (type < 1 || type > 26) return kStyles[0];
  return kStyles[type];
}

QString ContactTypeName(std::int32_t type) {
  return QString::fromLatin1(contactTypeStyle(type).name);
}

std::uint32_t LinkColourOf(std::int32_t type) {
  return contactTypeStyle(type).linkColour;
}
std::uint32_t PaleColourOf(std::int32_t type) {
  return contactTypeStyle(type).paleColour;
}

bool AreContactsCompatible(std::int32_t a, std::int32_t b) {
  // The wildcards depend on position: IN_ALL counts only as a, OUT_ALL only as b.
  if (a == IN_ALL || b == OUT_ALL) return true;
  for (const auto& [x, y] : kCompatiblePairs)
    if (a == x && b == y) return true;
  return false;
}

LinkLook linkLookOf(std::int32_t firstType, std::int32_t secondType) {
  // Tested first, so a manage contact at either end decides the look even when the other end is an
  // ALL type.
  if (isManage(firstType) || isManage(secondType)) return {kManageLinkColour, true};
  // An ALL type gives way to the more specific end: IN_ALL with OUT_BOOL takes the OUT_BOOL
  // colour. If both ends are ALL, or neither is, the first one decides.
  const bool useSecond = isAll(firstType) && !isAll(secondType);
  return {LinkColourOf(useSecond ? secondType : firstType), false};
}

}  // namespace project
