/*
 * Pins down how "&name/&" markers in plain text are replaced, where the result depends on the
 * order of the steps. Values from a ValuesDatabase go in entry by entry, a separate pass turns the
 * remaining markers into dashes, and the paste replaces a single marker.
 */
#include <gtest/gtest.h>

#include "report/core/templatetext.h"

using report::ValuesDatabase;

namespace {
// Keeps the list's order in the database, which the nested cases below rely on: with A before B,
// A's value "<&B/&>" is in the text when B's turn comes and ends as "<b>".
ValuesDatabase database(std::initializer_list<std::pair<const char*, const char*>> entries) {
  ValuesDatabase db;
  for (const auto& [name, value] : entries)
    db.set(QString::fromUtf8(name), QString::fromUtf8(value));
  return db;
}
}  // namespace

TEST(TemplateTextTest, MarkersOfKnownNamesBecomeTheirValues) {
  struct Case {
    const char* text;
    ValuesDatabase db;
    const char* filled;
  } cases[] = {
      {"T=&U1/&;", database({{"U1", "12,5"}}), "T=12,5;"},
      {"&U/& и &U/&", database({{"U", "7"}}), "7 и 7"},             // a name used twice
      {"&u/& &U1/&", database({{"U", "7"}}), "&u/& &U1/&"},         // exact names only
      {"&&A/&", database({{"A", "1"}}), "&1"},                      // the marker after an "&"
      {"&A/&", database({{"A", "x&A/&y"}}), "x&A/&y"},              // a value naming its marker
      {"&A/&", database({{"A", "<&B/&>"}, {"B", "b"}}), "<b>"},     // a later entry in a value
      {"&B/&", database({{"A", "a"}, {"B", "<&A/&>"}}), "<&A/&>"},  // an earlier one stays
      {"no markers & here", database({{"A", "1"}}), "no markers & here"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::fillMarkers(QString::fromUtf8(c.text), c.db).toStdString(), c.filled)
        << c.text;
}

TEST(TemplateTextTest, LeftoverMarkersBecomeDashesUpToAnUnclosedAmpersand) {
  // Scanning resumes right after each closed marker, so "&a/&&b/&" gives two dashes, and a lone
  // space counts as a name.
  struct Case {
    const char* text;
    const char* replaced;
  } cases[] = {
      {"A=&X/& B", "A=- B"},         {"&a/&&b/& end", "-- end"},
      {"x &open y &c/&", "x -"},      // from the first "&" to the first "/&" after it
      {"a=&b/& c & d", "a=- c & d"},  // an "&" without "/&" ends the pass
      {"& /& & tail", "- & tail"},   {"plain", "plain"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(report::replaceLeftoverMarkers(QString::fromUtf8(c.text)).toStdString(), c.replaced)
        << c.text;
}

TEST(TemplateTextTest, ThePasteReplacesOnlyTheFirstMarker) {
  const QString text = QStringLiteral("1 &P/& 2 &P/&");
  EXPECT_EQ(report::replaceFirstMarker(text, QStringLiteral("P"), QStringLiteral("clip")),
            QStringLiteral("1 clip 2 &P/&"));
  // A name without a marker leaves the text as it was.
  EXPECT_EQ(report::replaceFirstMarker(text, QStringLiteral("Q"), QStringLiteral("clip")), text);
}
