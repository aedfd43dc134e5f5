#pragma once
// The report's values database: every value delivered to the report's value contact, kept as a
// named text. Generation walks the entries in the order they were first recorded, so the list is
// ordered; the index beside it makes recording one value a hash lookup instead of a walk.

#include <QHash>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace report {

struct VarS {
  QString name;
  QString value;
};

// How real values become text: decimals kept (0 to 6) and the decimal separator ("," or ".").
struct NumberFormat {
  int precision = 0;
  QChar separator = u',';
};

// "%f" of the value cut (not rounded) to the precision, trailing zeros and a bare point removed,
// then given the separator: 3.14159 at 2 gives "3,14", 7.0 at 6 gives "7", -0.5 at 0 gives "-0".
QString formatReal(float value, const NumberFormat& format);

class ValuesDatabase {
 public:
  // A delivery: type 0 an integer, 1 a float in the 32 bits, 4 "value&name" in the text; other
  // types and an empty name record nothing.
  void record(const QString& text, std::int32_t value, std::int32_t type,
              const NumberFormat& format);
  // An array under `name`: the entries 1_name … n_name and name (the last element). Every entry
  // whose name contains "_name" goes first, so a shorter array leaves no stale elements.
  void recordFloats(const QString& name, std::span<const float> values, const NumberFormat& format);
  void recordTexts(const QString& name, std::span<const QString> texts);
  // An array delivery (`RefreshData2`): code 101 the floats, 104 the texts lent under
  // `reference`. Any other code only removes the entries of an earlier array of that name.
  void recordArray(const QString& name, std::int32_t reference, std::int32_t count,
                   std::int32_t code, const NumberFormat& format);
  // A table text of "&name<TAB>value" lines; a quoted value is a text, any other a real.
  void readTable(const QString& text, const NumberFormat& format);

  // Sets the value of an existing name in place, or appends the entry.
  void set(const QString& name, const QString& value);
  void clear();
  const std::vector<VarS>& entries() const { return m_entries; }
  // The entry's position, or -1.
  int indexOf(const QString& name) const { return m_index.value(name, -1); }

 private:
  void removeArrayEntries(const QString& name);

  std::vector<VarS> m_entries;
  QHash<QString, int> m_index;
};

}  // namespace report
