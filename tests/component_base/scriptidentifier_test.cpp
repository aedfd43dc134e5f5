// Script names of captions, and the names connectionInfo gives linked partners.

#include <gtest/gtest.h>

#include "component_base/scriptidentifier.h"

TEST(ScriptIdentifier, CaptionsAreSpeltInLatinLetters) {
  const struct {
    const char* caption;
    const char* identifier;
  } cases[] = {
      {"частота", "chastota"},
      {"ток 1", "tok_1"},
      {"1 канал", "m1_kanal"},
      {"ый", ""},      // й and ы give nothing at the start
      {"кий", "ki"},   // nor after an i
      {"дым", "dim"},  // but an i after another letter
      {" x", "x"},     // no "_" at the start
      {"  x", "_x"},
      {"ЧАСТОТА Ёж", "chastota_ezh"},  // capitals lowered as the code page lowers them
      {"съезд", "sezd"},
      {"щука-Юла", "shuka-yula"},  // other characters stay
      {"Level2", "level2"},
      {"日本", "??"},  // what the code page lacks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(component_base::scriptIdentifierOf(QString::fromUtf8(c.caption)),
              QString::fromUtf8(c.identifier));
  }
}
