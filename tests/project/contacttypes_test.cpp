/*
 * Pins down what follows from a contact's type number: its name, letter and colours, which outputs
 * and inputs may be joined, and how the link between them looks. The tests call plain lookup
 * functions and share no state.
 */
#include <gtest/gtest.h>

#include "project/contacttypes.h"

using namespace project;

namespace {
// Tries both argument orders, so a row expecting false proves that neither direction is accepted.
bool linkable(int output, int input) {
  return AreContactsCompatible(output, input) || AreContactsCompatible(input, output);
}
}  // namespace

TEST(ContactTypes, NamesLettersAndColours) {
  EXPECT_EQ(ContactTypeName(1), QStringLiteral("OUT_SIGNAL"));
  EXPECT_EQ(ContactTypeName(26), QStringLiteral("IN_DOUBLE"));
  // Numbers outside 1 to 26 share one fallback name with the gap at 15 and 16. That pair still
  // counts as compatible in the table of the next test.
  for (int t : {0, 15, 16, 27, -1}) EXPECT_EQ(ContactTypeName(t), QStringLiteral("FORBIDDEN")) << t;
  EXPECT_EQ(LinkColourOf(7), 0x00B0B0u);
  EXPECT_EQ(PaleColourOf(10), 0x959500u);
  EXPECT_EQ(LinkColourOf(99), 0xFF8000u);
  EXPECT_EQ(PaleColourOf(0), 0xFFFFFFu);
  EXPECT_FALSE(contactTypeStyle(25).hasContactColours);
  EXPECT_STREQ(contactTypeStyle(11).letter, "...");
}

TEST(ContactTypes, CompatibilityInEitherDirection) {
  const struct {
    int output, input;
    bool ok;
  } cases[] = {
      {OUT_SIGNAL, IN_SIGNAL, true},
      {OUT_SIGNAL, IN_CONTROLS, true},
      {OUT_SIGNAL, IN_BOOL, false},
      {OUT_CONTROLS, IN_SIGNAL, true},
      {OUT_CONTROLS, IN_BOOL, true},
      {OUT_POWER, IN_POWER, false},
      {OUT_POWER, IN_ALL, true},
      {OUT_ALL, IN_STRING, true},
      {OUT_STRING, IN_STRING, true},
      {OUT_MANAGE, IN_MANAGE, true},
      {OUT_DOUBLE, IN_DOUBLE, true},
      {OUT_DOUBLE, IN_SIGNAL, false},
      {15, 16, true},
      {OUT_PARRAY, IN_PARRAY_STRING, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(linkable(c.output, c.input), c.ok) << c.output << "->" << c.input;
}

TEST(ContactTypes, LinkLookFollowsTheEndsTypes) {
  EXPECT_EQ(linkLookOf(OUT_ALL, IN_STRING).colour, 0x000000u);
  EXPECT_EQ(linkLookOf(OUT_ALL, IN_ALL).colour, 0x00DC00u);
  EXPECT_EQ(linkLookOf(OUT_SIGNAL, IN_ALL).colour, 0x008000u);
  const LinkLook manage = linkLookOf(OUT_SIGNAL, IN_MANAGE);
  // An IN_MANAGE end turns the link vertical and gives it its own colour.
  EXPECT_TRUE(manage.isVertical);
  EXPECT_EQ(manage.colour, kManageLinkColour);
  EXPECT_FALSE(linkLookOf(OUT_BOOL, IN_BOOL).isVertical);
}
