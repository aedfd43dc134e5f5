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

// The six bytes that the cell records built here share; the caller appends the value, if there is
// one.
Record cellHead(std::uint16_t type, int row, int column, std::uint16_t format) {
  Record r{type, {}};
  appendLe16(r.data, static_cast<std::uint16_t>(row));
  appendLe16(r.data, static_cast<std::uint16_t>(column));
  appendLe16(r.data, format);
  return r;
}

// What becomes of one record read from the file.
// A new record; a tag names it so that its place can be found once the stream is laid out.
struct Tagged {
  Record record;
  // -1 for a record whose place nobody asks for.
  int tag = -1;
};

// What becomes of one record read from the file. Records of other rows or blocks go before it
// (`ahead`); new cells of its own row that come first go `before` it and count as its start.
struct Plan {
  std::vector<Tagged> ahead;
  std::vector<Tagged> before;
  // True writes `replacement` instead of the record; with an empty `replacement` the record is
  // dropped.
  bool replaced = false;
  std::vector<Record> replacement;
  std::vector<std::pair<int, Tagged>> after;  // ordered by row and column
};

// upper_bound puts a record behind those with the same key, so records added under one key keep
// the order they were added in.
void insertAfter(Plan& plan, int key, Tagged t) {
  auto& after = plan.after;
  after.insert(std::upper_bound(after.begin(), after.end(), key,
                                [](int k, const auto& p) { return k < p.first; }),
               {key, std::move(t)});
}

// Sorts by row, then column: row 3, column 2 gives 770, ahead of row 4's first key, 1024.
int afterKey(int row, int column) {
  return (row << 8) | column;
}

// endColumn is one past the last cell. The data comes to 16 bytes, 20 with the header, which is
// the length the row block offsets count on.
Record rowRecord(int row, int firstColumn, int endColumn) {
  Record r{kRow, {}};
  appendLe16(r.data, static_cast<std::uint16_t>(row));
  appendLe16(r.data, static_cast<std::uint16_t>(firstColumn));
  appendLe16(r.data, static_cast<std::uint16_t>(endColumn));
  appendLe16(r.data, 0x00FF);  // the default height
  appendLe32(r.data, 0);
  appendLe16(r.data, 0x0100);  // no options; the bit that is always set
  appendLe16(r.data, 0x000F);  // the default cell format
  return r;
}

// Finds or adds a text in the table it refers to and returns its index. The table may only grow
// while cells hold these indexes.
class StringPool {
 public:
  explicit StringPool(SharedStringTable& table) : table_(table) {}
  std::uint32_t indexOf(const QString& text) {
    // The lookup is filled on first use, so a save that sets no text does not pay for it. Strings
    // with runs or extra data are left out, because a cell sharing one would take on its
    // formatting. Of equal texts the first one counts.
    if (plain_.isEmpty())
      for (size_t i = 0; i < table_.strings.size(); ++i) {
        const SharedString& s = table_.strings[i];
        if (s.runs.isEmpty() && s.extra.isEmpty() && !plain_.contains(s.text))
          plain_.insert(s.text, static_cast<std::uint32_t>(i));
      }
    const auto it = plain_.constFind(text);
    if (it != plain_.constEnd()) return it.value();
    const auto n = static_cast<std::uint32_t>(table_.strings.size());
    // Marked narrow even if it is not; layOutSharedStrings widens it when a character needs that.
    table_.strings.push_back({text, false, {}, {}});
    plain_.insert(text, n);
    return n;
  }

 private:
  SharedStringTable& table_;
  QHash<QString, std::uint32_t> plain_;
};

}  // namespace

// Works in three passes. The edits first become plans, keyed by the index of the old record they
// touch. Then all records are laid out in order, which fixes where each one starts. Only then are
// the records that hold stream positions corrected, and from the second pass on no record may
// change its length. The method is const: strings are added to a copy of the table, so saving
// twice starts from the same state.
QByteArray XlsWorkbook::workbookStream() const {
  SharedStringTable table = strings_;
  StringPool pool(table);
  // Net change in the number of cells that refer to a string; signed, since a save can remove more
  // than it adds.
  qint64 referenceChange = 0;
  auto newCell = [&](int row, int column, std::uint16_t format, const QString& text) {
    // An emptied cell stays as a blank record, which keeps its format.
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
  // The ends are one past the last: a single new cell at row 4, column 2 gives {4, 5, 2, 3}.
  auto grow = [&](int sheet, int row, int column) {
    auto [it, fresh] =
        grownSheets.try_emplace(sheet, std::array<int, 4>{row, row + 1, column, column + 1});
    it->second = {std::min(it->second[0], row), std::max(it->second[1], row + 1),
                  std::min(it->second[2], column), std::max(it->second[3], column + 1)};
  };
  std::map<std::pair<int, int>, std::map<int, const Edit*>> newRows;  // (sheet, row) → cells
  int tags = 0;
  // Rows added to a block: DBCELL record → (row, its ROW record's tag, its first cell's tag).
  std::unordered_map<int, std::vector<std::array<int, 3>>> addedRows;
  // Blocks added: the DBCELL's tag → its rows' (row, ROW tag, first cell tag).
  std::unordered_map<int, std::vector<std::array<int, 3>>> addedBlocks;
  // INDEX record → (place among the blocks, DBCELL tag), and the last row + 1.
  std::unordered_map<int, std::vector<std::pair<int, int>>> addedIndexEntries;
  std::unordered_map<int, int> indexRowEnd;
  auto rowOf = [this](int record) {
    return static_cast<int>(le16(records_[static_cast<size_t>(record)].data, 0));
  };
  // The record of a row's first cell, and the last record of its last cell.
  auto firstCellRecord = [&](int sheet, int row) {
    for (int c = 0; c < kMaxWorkbookColumns; ++c)
      if (const Cell* cell = cellAt(sheet, row, c)) return cell->record;
    return -1;
  };
  // Gives `last`, not `record`: a formula's string result follows it as a record of its own, and
  // nothing may come between the two.
  auto lastCellRecord = [&](int sheet, int row) {
    for (int c = kMaxWorkbookColumns - 1; c >= 0; --c)
      if (const Cell* cell = cellAt(sheet, row, c)) return cell->last;
    return -1;
  };
  auto blockRowsOf = [this](int dbCell) -> const std::vector<int>& {
    // Static, so that the returned reference stays valid when no block matches.
    static const std::vector<int> none;
    for (const Sheet& sheet : sheets_)
      for (const Sheet::Block& b : sheet.blocks)
        if (b.dbCell == dbCell) return b.rowRecords;
    return none;
  };
  // Runs once, after all edits are sorted, because a row's record needs the row's full column
  // span. newRows is ordered, so rows come in ascending order within each sheet.
  auto planNewRows = [&]() {
    // Rows of a 32-row group join the group's block; a group without one gets a block of its own.
    std::map<std::pair<int, int>, std::vector<std::pair<int, std::vector<Tagged>>>> freshBlocks;
    for (const auto& [key, columns] : newRows) {
      const auto [sheetIndex, row] = key;
      const Sheet& sheet = sheets_[static_cast<size_t>(sheetIndex)];
      const int cellTag = tags++;
      const int rowTag = tags++;
      std::vector<Tagged> cells;
      for (const auto& [column, edit] : columns)
        cells.push_back(
            {newCell(row, column, kDefaultCellFormat, edit->text), cells.empty() ? cellTag : -1});
      // The columns are sorted, so the ends give the span: cells in columns 2 and 5 give 2 and 6.
      const Tagged newRow{rowRecord(row, columns.begin()->first, columns.rbegin()->first + 1),
                          rowTag};
      const Sheet::Block* home = nullptr;
      // A block's group is taken from its first ROW record: row 40 joins a block that starts at
      // row 33, as both give 1 when divided by 32.
      for (const Sheet::Block& b : sheet.blocks)
        if (!b.rowRecords.empty() && rowOf(b.rowRecords.front()) / 32 == row / 32) home = &b;
      // A sheet written without row blocks has its ROW records in one run.
      Sheet::Block unblocked;
      if (sheet.blocks.empty()) {
        for (int r = sheet.bof; r < sheet.eof; ++r)
          if (records_[static_cast<size_t>(r)].type == kRow) unblocked.rowRecords.push_back(r);
        home = &unblocked;
      }
      if (!home) {
        // The ROW record goes first and the first cell second; the loops over freshBlocks take
        // front() and block[1] on that basis.
        std::vector<Tagged> block{newRow};
        block.insert(block.end(), cells.begin(), cells.end());
        freshBlocks[{sheetIndex, row / 32}].push_back({row, std::move(block)});
        continue;
      }
      // The nearest rows with cells on either side, and the ROW record to go in front of. With
      // rows 3, 5 and 9, where 5 has no cells, a new row 7 gets above 3, below 9 and row 9's
      // record.
      int above = -1;
      int below = -1;
      int nextRowRecord = -1;
      for (int r : home->rowRecords) {
        const int rr = rowOf(r);
        if (rr > row && nextRowRecord < 0) nextRowRecord = r;
        if (!sheet.rowsWithCells.contains(rr)) continue;
        if (rr < row) above = rr;
        if (rr > row && below < 0) below = rr;
      }
      if (nextRowRecord >= 0)
        plans[nextRowRecord].ahead.push_back(newRow);
      else
        insertAfter(plans[home->rowRecords.back()], row, newRow);
      // Several new rows may follow the same old cell, so the key holds the row as well; the
      // column is read back from bytes 2 and 3 of the record.
      if (above >= 0) {
        Plan& plan = plans[lastCellRecord(sheetIndex, above)];
        for (Tagged& t : cells) insertAfter(plan, afterKey(row, le16(t.record.data, 2)), t);
      } else if (below >= 0) {
        // `ahead` rather than `before`: these cells belong to another row, and the lower row's
        // offset must still lead to its own first cell.
        auto& ahead = plans[firstCellRecord(sheetIndex, below)].ahead;
        ahead.insert(ahead.end(), cells.begin(), cells.end());
      } else {
        Plan& plan = plans[home->rowRecords.back()];
        for (Tagged& t : cells) insertAfter(plan, afterKey(row, le16(t.record.data, 2)), t);
      }
      // The block's offsets take the row only where each ROW record has one, as written.
      if (home->dbCell < 0) continue;
      const QByteArray& db = records_[static_cast<size_t>(home->dbCell)].data;
      // Four bytes, then two per row: 10 bytes stand for 3 rows. If the count does not match the
      // ROW records, the block gets no offset for the new row.
      if (db.size() >= 4 && static_cast<size_t>((db.size() - 4) / 2) == home->rowRecords.size())
        addedRows[home->dbCell].push_back({row, rowTag, cellTag});
      if (sheet.index >= 0) indexRowEnd[sheet.index] = std::max(indexRowEnd[sheet.index], row + 1);
    }
    for (auto& [key, rows] : freshBlocks) {
      const auto [sheetIndex, group] = key;
      const Sheet& sheet = sheets_[static_cast<size_t>(sheetIndex)];
      const int dbTag = tags++;
      std::vector<Tagged> records;
      // All ROW records of the block come first, then the cells row by row, and the DBCELL closes
      // it.
      for (auto& [row, block] : rows) records.push_back(block.front());
      for (auto& [row, block] : rows) records.insert(records.end(), block.begin() + 1, block.end());
      // Zeros of the final length, so that the layout counts right; writeBlock fills them in once
      // positions are known.
      records.push_back(
          {{kDbCell, QByteArray(4 + 2 * static_cast<qsizetype>(rows.size()), '\0')}, dbTag});
      for (auto& [row, block] : rows)
        addedBlocks[dbTag].push_back({row, block.front().tag, block[1].tag});
      // Counts the old blocks that come before the new one: among groups 0, 1 and 4, a block for
      // group 2 gets place 2 and goes ahead of group 4's.
      int place = 0;
      const Sheet::Block* next = nullptr;
      for (const Sheet::Block& b : sheet.blocks) {
        if (!b.rowRecords.empty() && rowOf(b.rowRecords.front()) / 32 > group) {
          next = &b;
          break;
        }
        ++place;
      }
      if (next) {
        auto& ahead = plans[next->rowRecords.front()].ahead;
        ahead.insert(ahead.end(), records.begin(), records.end());
      } else {
        // The block's records share the key `group`, so insertAfter keeps their order and sorts
        // whole new blocks by group. There is a last block here, since a sheet without blocks
        // never gets this far.
        for (Tagged& t : records) insertAfter(plans[sheet.blocks.back().dbCell], group, t);
      }
      if (sheet.index >= 0) {
        addedIndexEntries[sheet.index].push_back({place, dbTag});
        indexRowEnd[sheet.index] = std::max(indexRowEnd[sheet.index], rows.back().first + 1);
      }
    }
    // The blocks' records grow by the rows and blocks they gain.
    for (const auto& [record, rows] : addedRows) {
      // The room is added now, as zeros, because the layout needs final lengths; the values follow
      // in the last pass.
      Plan& plan = plans[record];
      plan.replaced = true;
      plan.replacement = {records_[static_cast<size_t>(record)]};
      plan.replacement[0].data.append(QByteArray(2 * static_cast<qsizetype>(rows.size()), '\0'));
    }
    for (const auto& [record, entries] : addedIndexEntries) {
      Plan& plan = plans[record];
      plan.replaced = true;
      plan.replacement = {records_[static_cast<size_t>(record)]};
      // One 4-byte position for each new block.
      plan.replacement[0].data.append(QByteArray(4 * static_cast<qsizetype>(entries.size()), '\0'));
    }
  };
  for (const Edit& e : edits_) {
    const Sheet& sheet = sheets_[static_cast<size_t>(e.sheet)];
    if (const Cell* c = cellAt(e.sheet, e.row, e.column)) {
      byRecord[c->record][c->slot] = &e;
      // Replaced by nothing, so it is left out; cells planned after it are still written.
      if (c->last != c->record) plans[c->last].replaced = true;  // the formula's string result
      continue;
    }
    // Emptying a cell that does not exist changes nothing.
    if (e.text.isEmpty()) continue;
    grow(e.sheet, e.row, e.column);
    if (!sheet.rowsWithCells.contains(e.row)) {
      newRows[{e.sheet, e.row}][e.column] = &e;
      continue;
    }
    // A new cell goes right after its left neighbour in the row, or before its right one.
    Record r = newCell(e.row, e.column, kDefaultCellFormat, e.text);
    bool placed = false;
    // Searches outward from the new cell, so the nearest neighbour is found first.
    for (int col = e.column - 1; col >= 0 && !placed; --col)
      if (const Cell* left = cellAt(e.sheet, e.row, col)) {
        insertAfter(plans[left->last], afterKey(e.row, e.column), {r});
        placed = true;
      }
    for (int col = e.column + 1; col < kMaxWorkbookColumns && !placed; ++col)
      if (const Cell* right = cellAt(e.sheet, e.row, col)) {
        // Reached only when nothing stands to the left, so the new cell becomes the row's first.
        // `before` makes the row's offset lead to it.
        plans[right->record].before.push_back({r});
        placed = true;
      }
    const auto rowRecord = sheet.rowRecords.constFind(e.row);
    if (rowRecord != sheet.rowRecords.constEnd()) {
      auto [it, fresh] = grownRows.try_emplace(rowRecord.value(), e.column, e.column + 1);
      it->second = {std::min(it->second.first, e.column),
                    std::max(it->second.second, e.column + 1)};
    }
  }
  planNewRows();

  // Edits to one record are handled together, so a record of several cells is split up once with
  // all its edits.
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
      // Row, first column and last column take 6 bytes in all; the rest is one entry per cell. An
      // 24-byte kMulRk holds (24 - 6) / 6 = 3 cells.
      const auto count = static_cast<int>((d.size() - 6) / width);
      for (int k = 0; k < count; ++k) {
        const std::uint16_t format = le16(d, 4 + k * width);
        const auto edit = editedSlots.find(k);
        if (edit != editedSlots.end()) {
          plan.replacement.push_back(newCell(row, first + k, format, edit->second->text));
        } else {
          // Cells that were not edited keep their format and, for numbers, the 4 value bytes
          // behind it.
          Record r = cellHead(rk ? kRk : kBlank, row, first + k, format);
          if (rk) r.data.append(d.mid(6 + k * width, 4));
          plan.replacement.push_back(r);
        }
      }
    } else {
      // The old cell gives up its reference and newCell counts one for a new text: text to text
      // changes nothing, text to empty takes one away.
      if (old.type == kLabelSst) --referenceChange;
      plan.replacement.push_back(
          newCell(row, first, le16(d, 4), editedSlots.begin()->second->text));
    }
  }
  for (const auto& [index, span] : grownRows) {
    Record r = records_[static_cast<size_t>(index)];
    if (r.data.size() < 6) continue;
    // The span only widens: a row covering 2 to 5 that gains column 7 becomes 2 to 8, the end
    // being one past the last.
    putLe16(r.data, 2, static_cast<std::uint16_t>(std::min<int>(le16(r.data, 2), span.first)));
    putLe16(r.data, 4, static_cast<std::uint16_t>(std::max<int>(le16(r.data, 4), span.second)));
    plans[index].replaced = true;
    plans[index].replacement = {r};
  }
  for (const auto& [sheet, span] : grownSheets) {
    const int index = sheets_[static_cast<size_t>(sheet)].dimensions;
    if (index < 0) continue;
    Record r = records_[static_cast<size_t>(index)];
    // Two 4-byte row bounds and two 2-byte column bounds; a shorter record is left as it is.
    if (r.data.size() < 12) continue;
    putLe32(r.data, 0, std::min<std::uint32_t>(le32(r.data, 0), span[0]));
    putLe32(r.data, 4, std::max<std::uint32_t>(le32(r.data, 4), span[1]));
    putLe16(r.data, 8, static_cast<std::uint16_t>(std::min<int>(le16(r.data, 8), span[2])));
    putLe16(r.data, 10, static_cast<std::uint16_t>(std::max<int>(le16(r.data, 10), span[3])));
    plans[index].replaced = true;
    plans[index].replacement = {r};
  }
  // Held at 0, because the file's own count may be lower than the number of references removed.
  table.totalReferences = static_cast<std::uint32_t>(
      std::max<qint64>(0, static_cast<qint64>(table.totalReferences) + referenceChange));
  // Must come after all newCell calls: a string added later would be missing from these records.
  const SharedStringLayout strings = layOutSharedStrings(table);
  // A file that had no string table gets one only if a string was added.
  const bool writeStrings = sst_ >= 0 || table.strings.size() > strings_.strings.size();

  // Lay the records out; origin names the record each one came from (-1 for new ones).
  std::vector<Record> out;
  std::vector<int> origin;
  // The extra last entry is where the bytes behind the last record go.
  std::vector<std::uint32_t> moved(records_.size() + 1);  // old record → where it now starts
  std::uint32_t pos = 0;
  int sstOut = -1;
  int extSstOut = -1;
  auto put = [&](const Record& r, int from) {
    out.push_back(r);
    origin.push_back(from);
    // Each record takes a 4-byte header on top of its data.
    pos += 4 + static_cast<std::uint32_t>(r.data.size());
  };
  // A tagged record's origin is -2 - tag.
  auto putTagged = [&](const Tagged& t) { put(t.record, t.tag >= 0 ? -2 - t.tag : -1); };
  auto putStrings = [&]() {
    sstOut = static_cast<int>(out.size());
    for (const Record& r : strings.records) put(r, -1);
  };
  auto putExtSst = [&](int from) {
    extSstOut = static_cast<int>(out.size());
    // Zeros of the right size for now; the contents need the string records' positions.
    put({kExtSst, QByteArray(extSstSize(strings), '\0')}, from);
  };
  for (size_t i = 0; i < records_.size(); ++i) {
    const int index = static_cast<int>(i);
    moved[i] = pos;
    if (writeStrings && index == sst_) {
      putStrings();
      // Skips the old CONTINUE records, as the new strings replace them. With sst_ 10 and sstEnd_
      // 13, records 11 and 12 are passed over and both map to the end of the new strings.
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
    for (const Tagged& t : plan->second.ahead) putTagged(t);
    // Set again behind `ahead`, so a position that named this record passes over other rows'
    // records but takes in the `before` cells.
    moved[i] = pos;
    for (const Tagged& t : plan->second.before) putTagged(t);
    if (plan->second.replaced)
      for (const Record& r : plan->second.replacement) put(r, index);
    else
      put(records_[i], index);
    for (const auto& [key, t] : plan->second.after) putTagged(t);
  }
  moved[records_.size()] = pos;

  // Finds the old record that holds position p and keeps the distance into it: if a record moved
  // from 50 to 58, then 50 becomes 58 and 54 becomes 62.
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
  // From a tag to where its record starts in the new stream.
  std::vector<std::uint32_t> tagged(static_cast<size_t>(tags));
  for (size_t k = 0; k < out.size(); ++k)
    if (origin[k] <= -2) tagged[static_cast<size_t>(-2 - origin[k])] = outStarts[k];
  // A row block's offsets: to its first ROW record, then from the end of that record to the
  // first row's first cell, and from each row's first cell to the next one's.
  auto writeBlock = [](QByteArray& d, std::uint32_t here, std::uint32_t firstRow,
                       const std::vector<std::uint32_t>& firstCells) {
    d.resize(4 + 2 * static_cast<qsizetype>(firstCells.size()));
    // With the first ROW record at 1000, first cells at 1060 and 1100 and the DBCELL at 1150, this
    // writes 150, 40 and 40.
    putLe32(d, 0, here - firstRow);
    std::uint32_t previous = firstRow + 20;
    for (size_t n = 0; n < firstCells.size(); ++n) {
      const std::uint32_t delta = firstCells[n] - previous;
      // A distance that does not fit in 16 bits is written as 0 instead of being cut off.
      putLe16(d, 4 + 2 * static_cast<qsizetype>(n), delta <= 0xFFFF ? delta : 0);
      previous = firstCells[n];
    }
  };
  // Patches positions now that every start is known; the values are overwritten in place.
  for (size_t k = 0; k < out.size(); ++k) {
    QByteArray& d = out[k].data;
    if (origin[k] <= -2 && out[k].type == kDbCell) {
      const auto& rows = addedBlocks[-2 - origin[k]];
      std::vector<std::uint32_t> cells;
      for (const auto& [row, rowTag, cellTag] : rows)
        cells.push_back(tagged[static_cast<size_t>(cellTag)]);
      writeBlock(d, outStarts[k], tagged[static_cast<size_t>(rows.front()[1])], cells);
      continue;
    }
    // The other new records, string records included, hold no position to correct here.
    if (origin[k] < 0) continue;
    switch (out[k].type) {
      case kBoundSheet:
        // The first four bytes are the stream position of the sheet's start.
        if (d.size() >= 4) putLe32(d, 0, map(le32(d, 0)));
        break;
      case kIndex: {
        if (d.size() < 16) break;
        // Read from the old record, because the new one may already have zeros appended, which
        // would be taken for block positions.
        const QByteArray& old = records_[static_cast<size_t>(origin[k])].data;
        std::vector<std::uint32_t> blocks;
        for (qsizetype at = 16; at + 4 <= old.size(); at += 4) blocks.push_back(map(le32(old, at)));
        const auto added = addedIndexEntries.find(origin[k]);
        // From the back, because each place counts old blocks only: inserting at 2 before 1 leaves
        // place 1 right. New blocks with the same place also end up in ascending order.
        if (added != addedIndexEntries.end())
          for (auto it = added->second.rbegin(); it != added->second.rend(); ++it)
            blocks.insert(blocks.begin() + std::min<std::ptrdiff_t>(it->first, std::ssize(blocks)),
                          tagged[static_cast<size_t>(it->second)]);
        const auto end = indexRowEnd.find(origin[k]);
        if (end != indexRowEnd.end())
          putLe32(d, 8,
                  std::max<std::uint32_t>(le32(old, 8), static_cast<std::uint32_t>(end->second)));
        putLe32(d, 12, map(le32(old, 12)));
        for (size_t n = 0; n < blocks.size() && 16 + 4 * static_cast<qsizetype>(n) + 4 <= d.size();
             ++n)
          putLe32(d, 16 + 4 * static_cast<qsizetype>(n), blocks[n]);
        break;
      }
      case kDbCell: {
        const QByteArray& old = records_[static_cast<size_t>(origin[k])].data;
        const std::uint32_t oldHere = starts_[static_cast<size_t>(origin[k])];
        const std::uint32_t back = old.size() >= 4 ? le32(old, 0) : 0;
        // With no usable distance back to a ROW record, the record stays as it was read.
        if (back == 0 || back > oldHere) break;
        const std::uint32_t oldRow = oldHere - back;
        std::vector<std::pair<int, std::uint32_t>> cells;  // row, its first cell
        std::uint32_t oldCell = oldRow + 20;
        std::uint32_t firstRow = map(oldRow);
        const auto& blockRows = blockRowsOf(origin[k]);
        for (qsizetype at = 4; at + 2 <= old.size(); at += 2) {
          // The offsets are steps from one first cell to the next, so they are summed to a
          // position before it is mapped.
          oldCell += le16(old, at);
          const size_t n = static_cast<size_t>(at - 4) / 2;
          // An offset without a ROW record to match gets row -1.
          cells.push_back({n < blockRows.size() ? rowOf(blockRows[n]) : -1, map(oldCell)});
        }
        const auto added = addedRows.find(origin[k]);
        if (added != addedRows.end())
          for (const auto& [row, rowTag, cellTag] : added->second) {
            // A new row may stand above the block's old first row, and its ROW record then becomes
            // the start.
            firstRow = std::min(firstRow, tagged[static_cast<size_t>(rowTag)]);
            // Goes in before the first higher row, since the offsets must follow row order.
            const auto at = std::find_if(cells.begin(), cells.end(),
                                         [row = row](const auto& c) { return c.first > row; });
            cells.insert(at, {row, tagged[static_cast<size_t>(cellTag)]});
          }
        std::vector<std::uint32_t> firstCells;
        for (const auto& c : cells) firstCells.push_back(c.second);
        writeBlock(d, outStarts[k], firstRow, firstCells);
        break;
      }
      default:
        break;
    }
  }
  // The string records were put out one after another from sstOut, so their starts are one
  // unbroken slice.
  if (extSstOut >= 0) {
    std::vector<std::uint32_t> sstStarts(
        outStarts.begin() + sstOut,
        outStarts.begin() + sstOut + static_cast<std::ptrdiff_t>(strings.records.size()));
    out[static_cast<size_t>(extSstOut)].data = extSstData(strings, sstStarts);
  }

  QByteArray stream;
  stream.reserve(static_cast<qsizetype>(pos) + tail_.size());
  for (const Record& r : out) appendRecord(stream, r);
  // The bytes kept from behind the last record go back unchanged.
  stream.append(tail_);
  return stream;
}

}  // namespace office
