// Values between the server's types and the components' automation values.

#include <gtest/gtest.h>

#include "opc/valueconversion.h"

namespace opc {
namespace {

using automation::Variant;
using ua::BuiltinType;

// toUa returns whether the value fits the node's type and writes the result to out. The rows cover
// rounding, overflow, a sign the type cannot hold, text that is no number, and an empty value. The
// half-way case 2.5 becomes 2, where rounding half up would give 3.
TEST(OpcValues, ComponentValuesTakeTheNodesType) {
  struct Case {
    Variant value;
    BuiltinType type;
    bool converts;
    // Left empty in the rows that do not convert, where it is not compared.
    ua::Variant expected;
  };
  const Case cases[] = {
      {Variant::r4(37.25f), BuiltinType::Double, true, ua::Variant::doubleValue(37.25)},
      {Variant::r4(12.0f), BuiltinType::Int32, true, ua::Variant::int32(12)},
      {Variant::r8(2.5), BuiltinType::Int32, true, ua::Variant::int32(2)},  // half to even
      {Variant::r8(1e12), BuiltinType::Int32, false, {}},                   // out of range
      {Variant::r8(-1), BuiltinType::UInt16, false, {}},
      {Variant::text(QStringLiteral("Pump 2")), BuiltinType::String, true,
       ua::Variant::string(QStringLiteral("Pump 2"))},
      {Variant::i4(1), BuiltinType::Boolean, true, ua::Variant::boolean(true)},
      {Variant::text(QStringLiteral("x")), BuiltinType::Double, false, {}},
      {Variant(), BuiltinType::Double, false, {}},  // nothing to write
      // A node of an unknown type: numbers as Double, text as String.
      {Variant::i4(5), BuiltinType::Null, true, ua::Variant::doubleValue(5)},
      {Variant::text(QStringLiteral("on")), BuiltinType::Null, true,
       ua::Variant::string(QStringLiteral("on"))},
  };
  for (const Case& c : cases) {
    ua::Variant out;
    EXPECT_EQ(toUa(c.value, c.type, out), c.converts) << c.value.toText().toStdString();
    if (c.converts) {
      // After a refused conversion nothing is assumed about what out holds, so only the return
      // value counts there.
      EXPECT_EQ(out, c.expected) << c.value.toText().toStdString();
    }
  }
}

TEST(OpcValues, ServerValuesAndQualities) {
  // Variant here is the automation one, so each check covers the type as well as the value: a
  // Double comes back as r8 and an Int32 as i4.
  EXPECT_EQ(fromUa(ua::Variant::doubleValue(21.5)), Variant::r8(21.5));
  EXPECT_EQ(fromUa(ua::Variant::int32(-3)), Variant::i4(-3));
  EXPECT_EQ(fromUa(ua::Variant::boolean(true)), Variant::boolean(true));
  EXPECT_EQ(fromUa(ua::Variant::string(QStringLiteral("abc"))), Variant::text("abc"));
  EXPECT_TRUE(fromUa(ua::Variant()).isEmpty());
  struct Case {
    std::uint16_t quality;
    ua::StatusCode status;
  };
  // The way back keeps only the two top bits of the quality byte. 216 (0xD8) becomes status 0, and
  // that becomes 192, not 216; 24 (0x18) becomes 0x80000000 and then 0.
  for (const Case& c : {Case{192, 0}, Case{216, 0}, Case{64, 0x40000000u}, Case{0, 0x80000000u},
                        Case{24, 0x80000000u}}) {
    EXPECT_EQ(statusFromQuality(c.quality), c.status) << c.quality;
    EXPECT_EQ(ua::daQuality(c.status), c.quality & 0xC0) << c.quality;  // and back
  }
}

}  // namespace
}  // namespace opc
