/*
 * Checks how delivered values become the ordered name and text entries that fill a report. Numbers
 * are cut to a precision, single deliveries update entries in place, arrays replace the whole
 * group of entries named after them, and a tab-separated table can be read in. Most tests compare
 * dump(), so they check the order of the entries along with their contents.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "automation/lentarrays.h"
#include "report/core/valuesdatabase.h"

using report::NumberFormat;
using report::ValuesDatabase;

namespace {

// A real is delivered as the 32 bits of the float inside an integer, so the tests need the same
// packing; memcpy does it without breaking the aliasing rules.
std::int32_t bits(float f) {
  std::int32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// name=value pairs in database order.
std::string dump(const ValuesDatabase& db) {
  std::string out;
  for (const auto& e : db.entries()) out += (e.name + u'=' + e.value + u';').toStdString();
  return out;
}

}  // namespace

TEST(ValuesDatabaseTest, RealsAreCutToThePrecisionAndGetTheSeparator) {
  // Digits are cut, not rounded, and trailing zeros go together with a bare separator: 1.05 at
  // precision 1 is first "1,0", then "1". The sign survives the cut, so -0.5 at 0 gives "-0", and
  // a negative precision acts as 0.
  struct Case {
    float value;
    int precision;
    QChar separator;
    const char* text;
  } cases[] = {
      {3.14159f, 2, u',', "3,14"}, {2.5f, 3, u',', "2,5"},      {7.0f, 6, u',', "7"},
      {1.05f, 1, u',', "1"},       {-0.5f, 0, u',', "-0"},      {0.000001f, 5, u',', "0"},
      {12.5f, 1, u'.', "12.5"},    {-3.999f, 2, u'.', "-3.99"}, {100.0f, 0, u',', "100"},
      {0.125f, 6, u',', "0,125"},  {2.5f, 9, u',', "2,5"},      {2.5f, -3, u',', "2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::formatReal(c.value, {c.precision, c.separator}).toStdString(), c.text)
        << c.value << " at " << c.precision;
}

TEST(ValuesDatabaseTest, DeliveriesBecomeEntriesInFirstRecordedOrder) {
  ValuesDatabase db;
  const NumberFormat f{2, u','};
  db.record(QStringLiteral("U"), 5, 0, f);
  db.record(QStringLiteral("I"), bits(0.25f), 1, f);
  db.record(QStringLiteral("U"), 7, 0, f);  // replaced in place, still first
  // A text delivery carries its value before the "&" and its name after it. Without an "&", as in
  // "abc" below, the whole text is the name and the value is empty.
  db.record(QStringLiteral("12 В&Напряжение"), 0, 4, f);
  db.record(QStringLiteral("abc"), 0, 4, f);
  db.record(QStringLiteral("ignored"), 1, 8, f);  // not a recorded type
  db.record(QString(), 1, 0, f);                  // no name
  EXPECT_EQ(dump(db), "U=7;I=0,25;Напряжение=12 В;abc=;");
  EXPECT_EQ(db.indexOf(QStringLiteral("Напряжение")), 2);
  db.clear();
  EXPECT_TRUE(db.entries().empty());
  EXPECT_EQ(db.indexOf(QStringLiteral("U")), -1);
}

TEST(ValuesDatabaseTest, ArraysReplaceEveryEntryNamedAfterThem) {
  ValuesDatabase db;
  const NumberFormat f{1, u','};
  // MAX_U and 4_U have the form prefix_U and are dropped when the array U arrives, even 4_U, which
  // three elements would not overwrite. U2 only begins with the same letter and stays.
  db.set(QStringLiteral("MAX_U"), QStringLiteral("9"));
  db.set(QStringLiteral("4_U"), QStringLiteral("stale"));
  db.set(QStringLiteral("U2"), QStringLiteral("kept"));
  const float u[] = {1.5f, 2.0f, 3.25f};
  db.recordFloats(QStringLiteral("U"), u, f);
  // Elements are numbered from 1 and the plain name takes the last one, 3.25 cut to "3,2". U did
  // not exist before, so it comes after them.
  EXPECT_EQ(dump(db), "U2=kept;1_U=1,5;2_U=2;3_U=3,2;U=3,2;");
  EXPECT_EQ(db.indexOf(QStringLiteral("U")), 4);  // the index follows the removal

  const QString names[] = {QStringLiteral("a"), QStringLiteral("b")};
  db.recordTexts(QStringLiteral("U"), names);
  EXPECT_EQ(dump(db), "U2=kept;U=b;1_U=a;2_U=b;");  // the plain name keeps its place
  db.recordFloats(QStringLiteral("U"), {}, f);      // no last element: nothing for the name
  EXPECT_EQ(dump(db), "U2=kept;U=b;");
}

TEST(ValuesDatabaseTest, AnArrayDeliveryOfAnotherCodeRemovesTheOldEntriesAndRecordsNothing) {
  const NumberFormat f{1, u','};
  const float u[] = {1.5f, 2.0f};
  const QString texts[] = {QStringLiteral("a"), QStringLiteral("b")};
  // A reference is good only while its LentArray lives, so both loans are made here and last
  // through all the cases.
  const automation::LentArray floats{std::span<const float>(u)};
  const automation::LentArray words{std::span<const QString>(texts)};
  const struct {
    std::int32_t reference, code;
    const char* after;
  } cases[] = {
      {floats.reference(), 101, "U2=kept;U=2;1_U=1,5;2_U=2;"},
      {words.reference(), 104, "U2=kept;U=b;1_U=a;2_U=b;"},
      {floats.reference(), 102, "U2=kept;U=old;"},  // the array's elements go, nothing comes
      {words.reference(), 0, "U2=kept;U=old;"},
      {floats.reference(), 104, "U2=kept;U=old;"},  // a reference of the other kind: none
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh database, since the delivery removes 1_U and MAX_U.
    ValuesDatabase db;
    db.set(QStringLiteral("U2"), QStringLiteral("kept"));
    db.set(QStringLiteral("U"), QStringLiteral("old"));
    db.set(QStringLiteral("1_U"), QStringLiteral("9"));
    db.set(QStringLiteral("MAX_U"), QStringLiteral("9"));
    db.recordArray(QStringLiteral("U"), c.reference, 2, c.code, f);
    EXPECT_EQ(dump(db), c.after) << "code " << c.code;
  }
}

TEST(ValuesDatabaseTest, ATableTextGivesRealsAndQuotedTexts) {
  // Only lines that start with "&" count, and "&End" stops the reading before After. Quotes mark a
  // text and are stripped, further columns are ignored, and an unquoted number is formatted anew:
  // 12.5 becomes "12,5" at precision 1 and "12" at 0.
  const QString table =
      QStringLiteral("header\n&T1\t12.5\n\n&Name\t\"Опыт 1\"\textra\nplain\t1\n&End\n&After\t3");
  struct Case {
    int precision;
    const char* entries;
  } cases[] = {{1, "T1=12,5;Name=Опыт 1;"}, {0, "T1=12;Name=Опыт 1;"}};
  for (const Case& c : cases) {
    ValuesDatabase db;
    db.readTable(table, {c.precision, u','});
    EXPECT_EQ(dump(db), c.entries) << "precision " << c.precision;
  }
}
