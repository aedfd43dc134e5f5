// Writing the Workbook stream back: the records as read, with the changed cells replaced, the
// shared string table rebuilt and every stream position that points past a change moved.

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "office/workbook/littleendian.h"
#include "office/workbook/xlsworkbook.h"

namespace office {

namespace {

using namespace biff;

constexpr std::uint16_t kDefaultCellFormat = 15;

Record cellHead(std::uint16_t type, int row, int column, std::uint16_t format) {
  Record r{type, {}};
  appendLe16(r.data, static_cast<std::uint16_t>(row));
  appendLe16(r.data, static_cast<std::uint16_t>(column));
  appendLe16(r.data, format);
  return r;
}

// What becomes of one record read from the file.
struct Plan {
  std::vector<Record> before;
  bool replaced = false;
  std::vector<Record> replacement;
  std::vector<std::pair<int, Record>> after;  // by column
};

class StringPool {
 public:
  explicit StringPool(SharedStringTable& table) : table_(table) {}
  std::uint32_t indexOf(const QString& text) {
    if (plain_.isEmpty())
      for (size_t i = 0; i < table_.strings.size(); ++i) {
        const SharedString& s = table_.strings[i];
        if (s.runs.isEmpty() && s.extra.isEmpty() && !plain_.contains(s.text))
          plain_.insert(s.text, static_cast<std::uint32_t>(i));
      }
    const auto it = plain_.constFind(text);
    if (it != plain_.constEnd()) return it.value();
    const auto n = static_cast<std::uint32_t>(table_.strings.size());
    table_.strings.push_back({text, false, {}, {}});
    plain_.insert(text, n);
    return n;
  }

 private:
  SharedStringTable& table_;
  QHash<QString, std::uint32_t> plain_;
};

}  // namespace

QByteArray XlsWorkbook::workbookStream() const {
  SharedStringTable table = strings_;
  StringPool pool(table);
  qint64 referenceChange = 0;
  auto newCell = [&](int row, int column, std::uint16_t format, const QString& text) {
    if (text.isEmpty()) return cellHead(kBlank, row, column, format);
    Record r = cellHead(kLabelSst, row, column, format);
    appendLe32(r.data, pool.indexOf(text));
    ++referenceChange;
    return r;
  };

  std::unordered_map<int, Plan> plans;
  std::map<int, std::map<int, const Edit*>> byRecord;       // record → slot → edit
  std::unordered_map<int, std::pair<int, int>> grownRows;   // ROW record → first, last column
  std::unordered_map<int, std::array<int, 4>> grownSheets;  // sheet → rows and columns spanned
  for (const Edit& e : edits_) {
    const Sheet& sheet = sheets_[static_cast<size_t>(e.sheet)];
    if (const Cell* c = cellAt(e.sheet, e.row, e.column)) {
      byRecord[c->record][c->slot] = &e;
      if (c->last != c->record) plans[c->last].replaced = true;  // the formula's string result
      continue;
    }
    if (e.text.isEmpty()) continue;
    // A new cell goes right after its left neighbour in the row, or before its right one.
    Record r = newCell(e.row, e.column, kDefaultCellFormat, e.text);
    bool placed = false;
    for (int col = e.column - 1; col >= 0 && !placed; --col)
      if (const Cell* left = cellAt(e.sheet, e.row, col)) {
        auto& after = plans[left->last].after;
        after.insert(std::upper_bound(after.begin(), after.end(), e.column,
                                      [](int column, const auto& p) { return column < p.first; }),
                     {e.column, r});
        placed = true;
      }
    for (int col = e.column + 1; col < kMaxWorkbookColumns && !placed; ++col)
      if (const Cell* right = cellAt(e.sheet, e.row, col)) {
        plans[right->record].before.push_back(r);
        placed = true;
      }
    const auto rowRecord = sheet.rowRecords.constFind(e.row);
    if (rowRecord != sheet.rowRecords.constEnd()) {
      auto [it, fresh] = grownRows.try_emplace(rowRecord.value(), e.column, e.column + 1);
      it->second = {std::min(it->second.first, e.column),
                    std::max(it->second.second, e.column + 1)};
    }
    auto [it, fresh] = grownSheets.try_emplace(
        e.sheet, std::array<int, 4>{e.row, e.row + 1, e.column, e.column + 1});
    it->second = {std::min(it->second[0], e.row), std::max(it->second[1], e.row + 1),
                  std::min(it->second[2], e.column), std::max(it->second[3], e.column + 1)};
  }

  for (const auto& [index, editedSlots] : byRecord) {
    const Record& old = records_[static_cast<size_t>(index)];
    const QByteArray& d = old.data;
    const int row = le16(d, 0);
    const int first = le16(d, 2);
    Plan& plan = plans[index];
    plan.replaced = true;
    if (old.type == kMulRk || old.type == kMulBlank) {
      // The record of several cells becomes one record per cell.
      const bool rk = old.type == kMulRk;
      const int width = rk ? 6 : 2;
      const auto count = static_cast<int>((d.size() - 6) / width);
      for (int k = 0; k < count; ++k) {
        const std::uint16_t format = le16(d, 4 + k * width);
        const auto edit = editedSlots.find(k);
        if (edit != editedSlots.end()) {
          plan.replacement.push_back(newCell(row, first + k, format, edit->second->text));
        } else {
          Record r = cellHead(rk ? kRk : kBlank, row, first + k, format);
          if (rk) r.data.append(d.mid(6 + k * width, 4));
          plan.replacement.push_back(r);
        }
      }
    } else {
      if (old.type == kLabelSst) --referenceChange;
      plan.replacement.push_back(
          newCell(row, first, le16(d, 4), editedSlots.begin()->second->text));
    }
  }
  for (const auto& [index, span] : grownRows) {
    Record r = records_[static_cast<size_t>(index)];
    if (r.data.size() < 6) continue;
    putLe16(r.data, 2, static_cast<std::uint16_t>(std::min<int>(le16(r.data, 2), span.first)));
    putLe16(r.data, 4, static_cast<std::uint16_t>(std::max<int>(le16(r.data, 4), span.second)));
    plans[index].replaced = true;
    plans[index].replacement = {r};
  }
  for (const auto& [sheet, span] : grownSheets) {
    const int index = sheets_[static_cast<size_t>(sheet)].dimensions;
    if (index < 0) continue;
    Record r = records_[static_cast<size_t>(index)];
    if (r.data.size() < 12) continue;
    putLe32(r.data, 0, std::min<std::uint32_t>(le32(r.data, 0), span[0]));
    putLe32(r.data, 4, std::max<std::uint32_t>(le32(r.data, 4), span[1]));
    putLe16(r.data, 8, static_cast<std::uint16_t>(std::min<int>(le16(r.data, 8), span[2])));
    putLe16(r.data, 10, static_cast<std::uint16_t>(std::max<int>(le16(r.data, 10), span[3])));
    plans[index].replaced = true;
    plans[index].replacement = {r};
  }
  table.totalReferences = static_cast<std::uint32_t>(
      std::max<qint64>(0, static_cast<qint64>(table.totalReferences) + referenceChange));
  const SharedStringLayout strings = layOutSharedStrings(table);
  const bool writeStrings = sst_ >= 0 || table.strings.size() > strings_.strings.size();

  // Lay the records out; origin names the record each one came from (-1 for new ones).
  std::vector<Record> out;
  std::vector<int> origin;
  std::vector<std::uint32_t> moved(records_.size() + 1);  // old record → where it now starts
  std::uint32_t pos = 0;
  int sstOut = -1;
  int extSstOut = -1;
  auto put = [&](const Record& r, int from) {
    out.push_back(r);
    origin.push_back(from);
    pos += 4 + static_cast<std::uint32_t>(r.data.size());
  };
  auto putStrings = [&]() {
    sstOut = static_cast<int>(out.size());
    for (const Record& r : strings.records) put(r, -1);
  };
  auto putExtSst = [&](int from) {
    extSstOut = static_cast<int>(out.size());
    put({kExtSst, QByteArray(extSstSize(strings), '\0')}, from);
  };
  for (size_t i = 0; i < records_.size(); ++i) {
    const int index = static_cast<int>(i);
    moved[i] = pos;
    if (writeStrings && index == sst_) {
      putStrings();
      for (; static_cast<int>(i) + 1 < sstEnd_; ++i) moved[i + 1] = pos;
      continue;
    }
    if (writeStrings && index == extSst_) {
      putExtSst(index);
      continue;
    }
    if (writeStrings && sst_ < 0 && index == globalsEof_) {
      putStrings();
      putExtSst(-1);
    }
    const auto plan = plans.find(index);
    if (plan == plans.end()) {
      put(records_[i], index);
      continue;
    }
    for (const Record& r : plan->second.before) put(r, -1);
    if (plan->second.replaced)
      for (const Record& r : plan->second.replacement) put(r, index);
    else
      put(records_[i], index);
    for (const auto& [column, r] : plan->second.after) put(r, -1);
  }
  moved[records_.size()] = pos;

  auto map = [&](std::uint32_t p) {
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), p);
    const auto i = static_cast<size_t>(std::max<std::ptrdiff_t>(0, it - starts_.begin() - 1));
    return moved[i] + (p - starts_[i]);
  };
  std::vector<std::uint32_t> outStarts(out.size());
  pos = 0;
  for (size_t k = 0; k < out.size(); ++k) {
    outStarts[k] = pos;
    pos += 4 + static_cast<std::uint32_t>(out[k].data.size());
  }
  for (size_t k = 0; k < out.size(); ++k) {
    QByteArray& d = out[k].data;
    if (origin[k] < 0) continue;
    switch (out[k].type) {
      case kBoundSheet:
        if (d.size() >= 4) putLe32(d, 0, map(le32(d, 0)));
        break;
      case kIndex:
        for (qsizetype at = 12; at + 4 <= d.size(); at += 4) putLe32(d, at, map(le32(d, at)));
        break;
      case kDbCell: {
        // Offsets relative to the block's first ROW record and to the rows' first cells.
        if (d.size() < 4) break;
        const std::uint32_t oldHere = starts_[static_cast<size_t>(origin[k])];
        const std::uint32_t back = le32(d, 0);
        if (back == 0 || back > oldHere) break;
        const std::uint32_t oldRow = oldHere - back;
        const std::uint32_t newRow = map(oldRow);
        putLe32(d, 0, outStarts[k] - newRow);
        std::uint32_t oldCell = oldRow + 20;
        std::uint32_t newCell = newRow + 20;
        for (qsizetype at = 4; at + 2 <= d.size(); at += 2) {
          oldCell += le16(d, at);
          const std::uint32_t next = map(oldCell);
          if (next - newCell <= 0xFFFF) putLe16(d, at, static_cast<std::uint16_t>(next - newCell));
          newCell = next;
        }
        break;
      }
      default:
        break;
    }
  }
  if (extSstOut >= 0) {
    std::vector<std::uint32_t> sstStarts(
        outStarts.begin() + sstOut,
        outStarts.begin() + sstOut + static_cast<std::ptrdiff_t>(strings.records.size()));
    out[static_cast<size_t>(extSstOut)].data = extSstData(strings, sstStarts);
  }

  QByteArray stream;
  stream.reserve(static_cast<qsizetype>(pos) + tail_.size());
  for (const Record& r : out) appendRecord(stream, r);
  stream.append(tail_);
  return stream;
}

}  // namespace office
