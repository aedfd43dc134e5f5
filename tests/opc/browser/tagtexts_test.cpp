// The texts the tag browser shows for a tag: quality words and ranges, value and type per type,
// and dates.

#include <gtest/gtest.h>

#include <QDateTime>
#include <limits>

#include "opc/browser/tagtexts.h"

namespace opc::browser {
namespace {

// The cases sit on the edges of the ranges, so moving a limit by one fails a case: 63 is still bad
// and 64 is not, 191 is uncertain and 192 is good. Numbers outside one byte, such as 256 and -1,
// give an empty text rather than the nearest word.
TEST(TagTexts, QualityWordsFollowTheirRanges) {
  const struct {
    int quality;
    const char* text;
  } cases[] = {{0, "BAD (0)"},
               {63, "BAD (63)"},
               {64, "UNCERTAN (64)"},
               {191, "UNCERTAN (191)"},
               {192, "GOOD (192)"},
               {255, "GOOD (255)"},
               {256, ""},
               {-1, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(qualityText(c.quality), QString::fromLatin1(c.text)) << c.quality;
}

TEST(TagTexts, ValueAndTypeByTheValuesType) {
  using ua::BuiltinType;
  // An empty variant and a type without a format differ: the first gives a type name and a dash,
  // the second its type number and no text. Both floating types print six decimals, so 1.5f
  // becomes 1.500000.
  const struct {
    ua::Variant value;
    const char *type, *text;
  } cases[] = {
      {ua::Variant(), "VT_EMPTY", "-"},
      {ua::Variant::int16(-5), "VT_I2", "-5"},
      {ua::Variant::int32(42), "VT_I4", "42"},
      {ua::Variant::floatValue(1.5f), "VT_R4", "1.500000"},
      {ua::Variant::doubleValue(21.25), "VT_R8", "21.250000"},
      {ua::Variant::string(QStringLiteral("Pump")), "VT_BSTR", "Pump"},
      {ua::Variant::boolean(true), "VT_BOOL", "true"},
      {ua::Variant::boolean(false), "VT_BOOL", "false"},
      {ua::Variant::scalar(BuiltinType::UInt16, std::uint64_t{65535}), "VT_UI2", "65535"},
      {ua::Variant::uint32(4000000000u), "VT_UI4", "4000000000"},
      // Types without a column format: the type's number, no value.
      {ua::Variant::scalar(BuiltinType::Int64, std::int64_t{7}), "20", ""},
  };
  for (const auto& c : cases) {
    const ValueTexts t = valueTexts(c.value);
    EXPECT_EQ(t.type, QString::fromLatin1(c.type)) << c.type;
    EXPECT_EQ(t.value, QString::fromLatin1(c.text)) << c.type;
  }
}

TEST(TagTexts, TimestampsInLocalTimeOrInvalid) {
  constexpr ua::DateTime kUnixEpoch = 116444736000000000;  // 1970-01-01 in 100 ns since 1601
  // 1700000000 s at 10000000 ticks a second, added to the epoch, gives 133444736000000000. The LL
  // suffix keeps the product in 64 bits.
  const ua::DateTime at = kUnixEpoch + 1700000000LL * 10000000;
  // Formatted through Qt's local time, so the test holds in whatever time zone it runs.
  const QString expected = QDateTime::fromSecsSinceEpoch(1700000000)
                               .toLocalTime()
                               .toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
  EXPECT_EQ(timestampText(at), expected);
  EXPECT_EQ(timestampText(std::numeric_limits<ua::DateTime>::max()),
            QStringLiteral("Invalid DateTime"));

  // From a read: quality from the status, the source timestamp before the server's, and what
  // the answer lacks stays empty.
  ua::DataValue d;
  // No source timestamp is flagged here, so the server's has to appear in the text.
  d.mask = ua::DataValue::HasValue | ua::DataValue::HasStatus | ua::DataValue::HasServerTimestamp;
  d.value = ua::Variant::doubleValue(2);
  d.status = ua::status::UncertainInitialValue;
  d.serverTimestamp = at;
  const TagTexts t = tagTexts(d);
  EXPECT_EQ(t.quality, QStringLiteral("UNCERTAN (64)"));
  EXPECT_EQ(t.timestamp, expected);
  EXPECT_EQ(t.type, QStringLiteral("VT_R8"));
  ua::DataValue bad;
  // With only the status flagged the type stays empty, unlike an empty variant given to
  // valueTexts, which yields VT_EMPTY and a dash.
  bad.mask = ua::DataValue::HasStatus;
  bad.status = ua::status::BadNoMatch;
  const TagTexts b = tagTexts(bad);
  EXPECT_EQ(b.quality, QStringLiteral("BAD (0)"));
  EXPECT_TRUE(b.value.isEmpty() && b.type.isEmpty() && b.timestamp.isEmpty());
}

}  // namespace
}  // namespace opc::browser
