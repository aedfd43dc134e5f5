// Round trips of the built-in types through the UA binary encoding, and the exact bytes of the
// compact forms a server relies on.

#include <gtest/gtest.h>

#include <QDateTime>

#include "opc/ua/binary.h"

namespace opc::ua {
namespace {

// Gives the full variant form, with the leading type byte, so the results can be compared with
// literal wire bytes.
QByteArray encode(const Variant& v) {
  QByteArray out;
  BinaryWriter(out).write(v);
  return out;
}

// The product of `dims` has to equal the number of values, as in the 2 by 3 matrix of six below;
// nothing here checks it. Without `dims` the result is a plain one-dimensional array.
Variant array(BuiltinType type, std::vector<Scalar> values, std::vector<std::int32_t> dims = {}) {
  Variant v;
  v.type = type;
  v.isArray = true;
  v.values = std::move(values);
  v.dimensions = std::move(dims);
  return v;
}

struct RoundTripCase {
  const char* name;
  Variant value;
};

std::vector<RoundTripCase> roundTripCases() {
  Guid g{0x72962B91, 0xFA75, 0x4AE6, {0x8D, 0x28, 0xB4, 0x04, 0xDC, 0x7D, 0xAF, 0x63}};
  // The outer and inner infos set different fields, and the outer one has no additional info, so
  // both present and absent fields pass through the encoding, along with one level of nesting.
  DiagnosticInfo inner;
  inner.symbolicId = 3;
  inner.additionalInfo = "inner";
  DiagnosticInfo diag;
  diag.symbolicId = 1;
  diag.namespaceUri = 2;
  diag.locale = 4;
  diag.localizedText = 5;
  diag.hasInnerStatusCode = true;
  diag.innerStatusCode = status::BadTimeout;
  diag.inner = std::make_shared<DiagnosticInfo>(inner);
  DataValue dv;
  // 0x3F sets all six field bits, so every field below goes on the wire.
  dv.mask = 0x3F;
  dv.value = Variant::doubleValue(1.5);
  dv.status = 0x40000000;
  // The two timestamps differ by a single tick, and the picoseconds differ too, so a mix-up of
  // source and server fields breaks the comparison.
  dv.sourceTimestamp = 133000000000000000LL;
  dv.serverTimestamp = 133000000000000001LL;
  dv.sourcePicoseconds = 7;
  dv.serverPicoseconds = 9;
  using B = BuiltinType;
  // Integers sit at the ends of their ranges, signed ones held as int64 and unsigned ones as
  // uint64. The numeric node ids are picked to need each wire form: 85 in namespace 0 fits two
  // bytes, 1000 in namespace 1 fits four, and namespace 300 with 70000 fits neither. A null string
  // (length -1) and an empty one (length 0) are separate rows because the difference must survive.
  return {
      {"null", Variant()},
      {"boolean", Variant::boolean(true)},
      {"sbyte", Variant::scalar(B::SByte, std::int64_t{-128})},
      {"byte", Variant::scalar(B::Byte, std::uint64_t{255})},
      {"int16", Variant::int16(-32768)},
      {"uint16", Variant::scalar(B::UInt16, std::uint64_t{65535})},
      {"int32", Variant::int32(-2147483647 - 1)},
      {"uint32", Variant::uint32(4294967295u)},
      {"int64", Variant::scalar(B::Int64, std::int64_t{-9223372036854775807LL - 1})},
      {"uint64", Variant::scalar(B::UInt64, std::uint64_t{18446744073709551615ULL})},
      {"float", Variant::floatValue(3.25f)},
      {"double", Variant::doubleValue(-1e300)},
      {"string", Variant::string(QString::fromUtf8("Насос A"))},
      {"string empty", Variant::scalar(B::String, QByteArray(""))},
      {"string null", Variant::scalar(B::String, QByteArray())},
      {"datetime", Variant::scalar(B::DateTime, std::int64_t{133500000000000000LL})},
      {"guid", Variant::scalar(B::Guid, g)},
      {"bytestring", Variant::scalar(B::ByteString, QByteArray("\x00\x01\xFF", 3))},
      {"xmlelement", Variant::scalar(B::XmlElement, QByteArray("<a/>"))},
      {"nodeid two byte", Variant::scalar(B::NodeId, NodeId::numericId(0, 85))},
      {"nodeid four byte", Variant::scalar(B::NodeId, NodeId::numericId(1, 1000))},
      {"nodeid numeric", Variant::scalar(B::NodeId, NodeId::numericId(300, 70000))},
      {"nodeid string", Variant::scalar(B::NodeId, NodeId::stringId(1, "Device1.Temperature"))},
      {"nodeid guid", Variant::scalar(B::NodeId, NodeId{2, NodeId::Kind::Guid, 0, {}, g})},
      {"nodeid bytes",
       Variant::scalar(B::NodeId,
                       NodeId{0, NodeId::Kind::ByteString, 0, QByteArray(32, '\x7F'), {}})},
      {"expandednodeid",
       Variant::scalar(B::ExpandedNodeId, ExpandedNodeId{NodeId::numericId(0, 2259), "urn:x", 3})},
      {"expandednodeid plain",
       Variant::scalar(B::ExpandedNodeId, ExpandedNodeId{NodeId::stringId(4, "a"), {}, 0})},
      {"statuscode", Variant::scalar(B::StatusCode, std::uint64_t{status::BadTypeMismatch})},
      {"qualifiedname", Variant::scalar(B::QualifiedName, QualifiedName{1, "Temperature"})},
      {"localizedtext", Variant::scalar(B::LocalizedText, LocalizedText{"en", "Pump"})},
      {"localizedtext text only", Variant::scalar(B::LocalizedText, LocalizedText{{}, "x"})},
      {"extensionobject",
       Variant::scalar(B::ExtensionObject,
                       ExtensionObject{NodeId::numericId(0, 321), ExtensionObject::Encoding::Binary,
                                       QByteArray("\x09\x00\x00\x00anonymous", 13)})},
      {"extensionobject empty", Variant::scalar(B::ExtensionObject, ExtensionObject())},
      {"datavalue", Variant::scalar(B::DataValue, std::make_shared<const DataValue>(dv))},
      {"diagnosticinfo",
       Variant::scalar(B::DiagnosticInfo, std::make_shared<const DiagnosticInfo>(diag))},
      {"double array", array(B::Double, {1.0, 2.0, 3.0})},
      {"empty array", array(B::Int32, {})},
      {"string array", array(B::String, {QByteArray("a"), QByteArray(), QByteArray("")})},
      {"matrix", array(B::Int32,
                       {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, std::int64_t{4},
                        std::int64_t{5}, std::int64_t{6}},
                       {2, 3})},
      {"variant array", array(B::Variant, {std::make_shared<const Variant>(Variant::int32(7)),
                                           std::make_shared<const Variant>(Variant::string("s"))})},
  };
}

// Each value is checked three ways: the reader uses up all the bytes, the decoded value equals the
// original, and encoding it again gives the same bytes. The last check can show a difference that
// the equality operator overlooks.
TEST(UaEncoding, EveryBuiltinTypeRoundTrips) {
  for (const RoundTripCase& c : roundTripCases()) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = encode(c.value);
    BinaryReader r(bytes);
    Variant back;
    // Stops the test on failure, since the checks below would otherwise look at a half-read value.
    ASSERT_TRUE(r.read(back));
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_TRUE(back == c.value);
    EXPECT_EQ(encode(back), bytes);
  }
}

TEST(UaEncoding, DataValueFieldsRoundTripByMask) {
  // Goes through all 64 combinations of the six field bits, including 0, where no field follows
  // the mask.
  for (std::uint8_t mask = 0; mask < 0x40; ++mask) {
    DataValue dv;
    dv.mask = mask;
    // Fields outside the mask keep their defaults; they are not written, so anything else in them
    // would be lost and break the equality. For mask 0x05, value and source timestamp, the value
    // is 5 and the timestamp 1005.
    if (mask & DataValue::HasValue) dv.value = Variant::int32(mask);
    if (mask & DataValue::HasStatus) dv.status = status::BadTimeout | mask;
    if (mask & DataValue::HasSourceTimestamp) dv.sourceTimestamp = 1000 + mask;
    if (mask & DataValue::HasServerTimestamp) dv.serverTimestamp = 2000 + mask;
    if (mask & DataValue::HasSourcePicoseconds) dv.sourcePicoseconds = 3;
    if (mask & DataValue::HasServerPicoseconds) dv.serverPicoseconds = 4;
    QByteArray bytes;
    BinaryWriter(bytes).write(dv);
    BinaryReader r(bytes);
    DataValue back;
    ASSERT_TRUE(r.read(back)) << int(mask);
    EXPECT_EQ(back, dv) << int(mask);
    EXPECT_EQ(r.remaining(), 0u);
  }
}

// A round trip can't notice a mistake that writer and reader share, so these forms are compared
// with literal bytes.
TEST(UaEncoding, CompactFormsMatchTheWire) {
  struct Case {
    const char* name;
    Variant value;
    QByteArray bytes;
  };
  // The first byte is the type: 0x11 is 17, a node id, and 0x81 is boolean (1) with the array bit
  // 0x80. Numbers are little endian, so 0x1234 appears as 34 12. The lengths are spelled out
  // because several literals contain zero bytes.
  const Case cases[] = {
      {"two-byte node id", Variant::scalar(BuiltinType::NodeId, NodeId::numericId(0, 85)),
       QByteArray("\x11\x00\x55", 3)},
      {"four-byte node id", Variant::scalar(BuiltinType::NodeId, NodeId::numericId(1, 0x1234)),
       QByteArray("\x11\x01\x01\x34\x12", 5)},
      {"null string", Variant::scalar(BuiltinType::String, QByteArray()),
       QByteArray("\x0C\xFF\xFF\xFF\xFF", 5)},
      {"int32 little endian", Variant::int32(0x01020304), QByteArray("\x06\x04\x03\x02\x01", 5)},
      {"boolean array",
       [] {
         // Turning on the flag makes the one value already held an array of length 1, written as
         // 81, then 01 00 00 00, then 01.
         Variant v = Variant::boolean(true);
         v.isArray = true;
         return v;
       }(),
       QByteArray("\x81\x01\x00\x00\x00\x01", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(encode(c.value), c.bytes) << c.name;
}

TEST(UaEncoding, NumbersHeldInAnotherAlternativeAreWrittenConverted) {
  struct Case {
    Variant value;
    Variant expected;
  };
  // The declared type decides the wire form, whichever alternative holds the number. Int16 holding
  // the double 2.0 is written as a 16-bit 2 and comes back in the usual signed alternative, which
  // is why the result is compared with `expected` and not with `value`.
  const Case cases[] = {
      {Variant::scalar(BuiltinType::UInt32, std::int64_t{5}), Variant::uint32(5)},
      {Variant::scalar(BuiltinType::Int32, std::uint64_t{7}), Variant::int32(7)},
      {Variant::scalar(BuiltinType::Double, std::int64_t{3}), Variant::doubleValue(3)},
      {Variant::scalar(BuiltinType::Int16, 2.0), Variant::int16(2)},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = encode(c.value);
    BinaryReader r(bytes);
    Variant back;
    ASSERT_TRUE(r.read(back));
    EXPECT_TRUE(back == c.expected) << back.toText().toStdString();
  }
}

TEST(UaEncoding, DateTimeIsTicksSince1601) {
  // Zero stands for "no time" and maps to 0; plain arithmetic would give -11644473600000, the
  // distance from 1970 back to 1601.
  EXPECT_EQ(dateTimeToUnixMs(0), 0);
  // The large number is the 100 ns ticks from 1601 to 1970. The 12340000 ticks beyond it, at 10000
  // per millisecond, make 1234.
  EXPECT_EQ(dateTimeToUnixMs(116444736000000000LL + 12340000), 1234);
  // The two clock readings happen at different moments, so a second of difference is allowed.
  EXPECT_NEAR(static_cast<double>(dateTimeToUnixMs(currentDateTime())),
              static_cast<double>(QDateTime::currentMSecsSinceEpoch()), 1000);
}

TEST(UaEncoding, NodeIdTextRoundTrips) {
  // The texts are in the form the printer produces, because the result is compared literally:
  // namespace 0 is left out and the guid is in lower case. 4000000000 fits an unsigned 32-bit id
  // but not a signed one, and "AAH/" is base64 for the bytes 00 01 FF.
  const char* texts[] = {"i=85", "ns=1;s=Device1.Temperature", "ns=2;i=4000000000",
                         "ns=3;g=72962b91-fa75-4ae6-8d28-b404dc7daf63", "ns=1;b=AAH/"};
  for (const char* t : texts) {
    NodeId id;
    ASSERT_TRUE(parseNodeId(t, id)) << t;
    EXPECT_EQ(nodeIdToString(id), QString(t));
  }
  // Namespace 70000 does not fit 16 bits, "ns=1" has no identifier, and the last text is a browse
  // path, not a node id.
  const char* bad[] = {"", "x=1", "ns=;i=1", "ns=70000;i=1", "i=abc", "ns=1", "1:Device1/1:Temp"};
  for (const char* t : bad) {
    NodeId id;
    EXPECT_FALSE(parseNodeId(t, id)) << t;
  }
}

}  // namespace
}  // namespace opc::ua
