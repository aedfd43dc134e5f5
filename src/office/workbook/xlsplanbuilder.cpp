/*
 * Works out how the records of an .xls workbook stream have to change to carry its edits, without
 * touching the workbook itself. The result is a plan of what replaces a record and what goes in
 * front of or behind it. Edits are first sorted into changed cells, new cells of rows that have
 * some, and whole new rows; later steps turn these into records. Stream positions are not known
 * yet, so records that others point to carry markers, and new offset fields are left as zeros for
 * the writer. Strings come last, as making cells adds to them.
 */
#include "office/workbook/xlsplanbuilder.h"

#include <algorithm>

namespace office {

namespace {

using namespace biff;

constexpr std::uint16_t kDefaultCellFormat = 15;

// The six bytes a cell record begins with: row 2, column 3, format 15 gives 02 00 03 00 0F 00.
// planRowInBlock reads the column back from offset 2.
Record cellHead(std::uint16_t type, int row, int column, std::uint16_t format) {
  Record r{type, {}};
  appendLe16(r.data, static_cast<std::uint16_t>(row));
  appendLe16(r.data, static_cast<std::uint16_t>(column));
  appendLe16(r.data, format);
  return r;
}

Record newRowRecord(int row, int firstColumn, int endColumn) {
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

// New cells of a row that has cells go after the cell left of them, in row and column order.
int afterKey(int row, int column) {
  // The column has to stay below 256: row 3, column 5 gives 773, and row 4 starts at 1024.
  return (row << 8) | column;
}

}  // namespace

// Keeps the list sorted by key. upper_bound puts a record behind those with an equal key, which
// keeps the records of a new block in order, as they all share one key.
void XlsStreamPlan::Fate::insertAfter(int key, NewRecord record) {
  after.insert(std::upper_bound(after.begin(), after.end(), key,
                                [](int k, const auto& p) { return k < p.first; }),
               {key, std::move(record)});
}

// Only strings without formatting runs and phonetic data are candidates, so new text does not pick
// up another string's formatting; of equal strings the first is used. New ones go to the end,
// which leaves the indexes in existing cells valid.
std::uint32_t XlsPlanBuilder::StringPool::indexOf(const QString& text) {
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

XlsPlanBuilder::XlsPlanBuilder(const XlsWorkbook& book) : book_(book), pool_(book.strings_) {}

XlsStreamPlan XlsPlanBuilder::build() {
  // The order is the string table's: new strings are numbered as the cells that bring them are
  // planned.
  for (const Edit& e : book_.edits_) planEdit(e);
  planNewRows();
  planChangedCells();
  planGrownRows();
  planGrownDimensions();
  planStrings();
  // The plan is moved out, so a builder is good for one build.
  return std::move(plan_);
}

// An emptied cell becomes a BLANK record and so keeps its format. Text becomes an index into the
// string pool, and referenceChange_ counts the reference for planStrings.
Record XlsPlanBuilder::newCell(int row, int column, std::uint16_t format, const QString& text) {
  if (text.isEmpty()) return cellHead(kBlank, row, column, format);
  Record r = cellHead(kLabelSst, row, column, format);
  appendLe32(r.data, pool_.indexOf(text));
  ++referenceChange_;
  return r;
}

int XlsPlanBuilder::firstCellRecord(int sheet, int row) const {
  for (int c = 0; c < kMaxWorkbookColumns; ++c)
    if (const XlsWorkbook::Cell* cell = book_.cellAt(sheet, row, c)) return cell->record;
  return -1;
}

// Gives the cell's last record, not its first: a formula with a text result takes more than one,
// and nothing may be inserted between them.
int XlsPlanBuilder::lastCellRecord(int sheet, int row) const {
  for (int c = kMaxWorkbookColumns - 1; c >= 0; --c)
    if (const XlsWorkbook::Cell* cell = book_.cellAt(sheet, row, c)) return cell->last;
  return -1;
}

void XlsPlanBuilder::planEdit(const Edit& e) {
  if (const XlsWorkbook::Cell* c = book_.cellAt(e.sheet, e.row, e.column)) {
    // One record can hold several cells, so edits are gathered by record and slot, and
    // planChangedCells rewrites each record once.
    changedCells_[c->record][c->slot] = &e;
    if (c->last != c->record) plan_.fates[c->last].replaced = true;  // the formula's string result
    return;
  }
  // Emptying a cell that does not exist changes nothing, so the new cells planned below have text.
  if (e.text.isEmpty()) return;
  auto [span, fresh] =
      grownSheets_.try_emplace(e.sheet, Span{e.row, e.row + 1, e.column, e.column + 1});
  span->second = {std::min(span->second.firstRow, e.row), std::max(span->second.endRow, e.row + 1),
                  std::min(span->second.firstColumn, e.column),
                  std::max(span->second.endColumn, e.column + 1)};
  if (!book_.sheets_[static_cast<size_t>(e.sheet)].rowsWithCells.contains(e.row)) {
    newRows_[{e.sheet, e.row}][e.column] = &e;
    return;
  }
  planCellInItsRow(e);
}

void XlsPlanBuilder::planCellInItsRow(const Edit& e) {
  // A new cell goes right after its left neighbour in the row, or before its right one.
  const Record r = newCell(e.row, e.column, kDefaultCellFormat, e.text);
  bool placed = false;
  // Neighbours are cells the file already has. New cells in columns 3 and 5 may both follow column
  // 1; their keys then put them in order.
  for (int col = e.column - 1; col >= 0 && !placed; --col)
    if (const XlsWorkbook::Cell* left = book_.cellAt(e.sheet, e.row, col)) {
      plan_.fates[left->last].insertAfter(afterKey(e.row, e.column), {r, {}});
      placed = true;
    }
  for (int col = e.column + 1; col < kMaxWorkbookColumns && !placed; ++col)
    if (const XlsWorkbook::Cell* right = book_.cellAt(e.sheet, e.row, col)) {
      plan_.fates[right->record].before.push_back({r, {}});
      placed = true;
    }
  const Sheet& sheet = book_.sheets_[static_cast<size_t>(e.sheet)];
  const auto rowRecord = sheet.rowRecords.constFind(e.row);
  if (rowRecord != sheet.rowRecords.constEnd()) {
    auto [it, fresh] = grownRows_.try_emplace(rowRecord.value(), e.column, e.column + 1);
    it->second = {std::min(it->second.first, e.column), std::max(it->second.second, e.column + 1)};
  }
}

void XlsPlanBuilder::planNewRows() {
  // Rows of a 32-row group join the group's block; a group without one gets a block of its own.
  const auto& records = book_.records_;
  for (const auto& [key, columns] : newRows_) {
    const auto [sheetIndex, row] = key;
    const Sheet& sheet = book_.sheets_[static_cast<size_t>(sheetIndex)];
    // Markers stand for stream positions found later. Only the row's first cell gets one, as that
    // is the cell a DBCELL offset leads to.
    const XlsStreamPlan::Marker firstCell = newMarker();
    const XlsStreamPlan::Marker rowMarker = newMarker();
    std::vector<NewRecord> cells;
    for (const auto& [column, edit] : columns)
      cells.push_back({newCell(row, column, kDefaultCellFormat, edit->text),
                       cells.empty() ? firstCell : XlsStreamPlan::Marker{}});
    const NewRecord rowRecord{
        newRowRecord(row, columns.begin()->first, columns.rbegin()->first + 1), rowMarker};
    const Sheet::Block* home = nullptr;
    // Row 70 belongs to group 2, rows 64 to 95; the first ROW record tells a block's group.
    for (const Sheet::Block& b : sheet.blocks)
      if (!b.rowRecords.empty() && rowOf(b.rowRecords.front()) / 32 == row / 32) home = &b;
    // A sheet written without row blocks has its ROW records in one run.
    Sheet::Block unblocked;
    if (sheet.blocks.empty()) {
      for (int r = sheet.bof; r < sheet.eof; ++r)
        if (records[static_cast<size_t>(r)].type == kRow) unblocked.rowRecords.push_back(r);
      home = &unblocked;
    }
    if (home) {
      planRowInBlock(sheetIndex, row, *home, rowRecord, cells);
      continue;
    }
    std::vector<NewRecord> block{rowRecord};
    block.insert(block.end(), cells.begin(), cells.end());
    newBlocks_[{sheetIndex, row / 32}].push_back({row, std::move(block)});
  }
  // New blocks add INDEX entries, which planGrownBlockRecords then counts, so this has to run
  // first.
  planNewBlocks();
  planGrownBlockRecords();
}

void XlsPlanBuilder::planRowInBlock(int sheetIndex, int row, const Sheet::Block& home,
                                    const NewRecord& rowRecord,
                                    const std::vector<NewRecord>& cells) {
  const Sheet& sheet = book_.sheets_[static_cast<size_t>(sheetIndex)];
  const auto& records = book_.records_;
  int above = -1;
  int below = -1;
  int nextRowRecord = -1;
  // Relies on ROW records in ascending row order. For new row 68 among 64, 66 and 70, where only
  // 66 has no cells, the ROW record goes in front of that of 70 and the cells after those of 64.
  for (int r : home.rowRecords) {
    const int rr = rowOf(r);
    if (rr > row && nextRowRecord < 0) nextRowRecord = r;
    if (!sheet.rowsWithCells.contains(rr)) continue;
    if (rr < row) above = rr;
    if (rr > row && below < 0) below = rr;
  }
  if (nextRowRecord >= 0)
    plan_.fates[nextRowRecord].ahead.push_back(rowRecord);
  else
    plan_.fates[home.rowRecords.back()].insertAfter(row, rowRecord);
  if (above >= 0) {
    XlsStreamPlan::Fate& fate = plan_.fates[lastCellRecord(sheetIndex, above)];
    for (const NewRecord& c : cells) fate.insertAfter(afterKey(row, le16(c.record.data, 2)), c);
  } else if (below >= 0) {
    auto& ahead = plan_.fates[firstCellRecord(sheetIndex, below)].ahead;
    ahead.insert(ahead.end(), cells.begin(), cells.end());
  } else {
    // No row of the block has cells, so the new ones follow its last ROW record. A ROW record put
    // there has the row as its key, 40 for row 40, while that row's cells start at 10240 and so
    // come later.
    XlsStreamPlan::Fate& fate = plan_.fates[home.rowRecords.back()];
    for (const NewRecord& c : cells) fate.insertAfter(afterKey(row, le16(c.record.data, 2)), c);
  }
  // The block's offsets take the row only where each ROW record has one, as written.
  if (home.dbCell < 0) return;
  const QByteArray& db = records[static_cast<size_t>(home.dbCell)].data;
  // DBCELL holds four bytes and then two per row, so 10 bytes mean 3 rows.
  if (db.size() >= 4 && static_cast<size_t>((db.size() - 4) / 2) == home.rowRecords.size())
    plan_.rowsAddedToBlocks[home.dbCell].push_back({row, rowRecord.marker, cells.front().marker});
  if (sheet.index >= 0)
    plan_.indexRowEnd[sheet.index] = std::max(plan_.indexRowEnd[sheet.index], row + 1);
}

void XlsPlanBuilder::planNewBlocks() {
  for (auto& [key, rows] : newBlocks_) {
    const auto [sheetIndex, group] = key;
    const Sheet& sheet = book_.sheets_[static_cast<size_t>(sheetIndex)];
    const XlsStreamPlan::Marker dbCell = newMarker();
    // The block's ROW records, then its rows' cells, then its DBCELL.
    std::vector<NewRecord> block;
    for (auto& [row, rowRecords] : rows) block.push_back(rowRecords.front());
    for (auto& [row, rowRecords] : rows)
      block.insert(block.end(), rowRecords.begin() + 1, rowRecords.end());
    block.push_back(
        {{kDbCell, QByteArray(4 + 2 * static_cast<qsizetype>(rows.size()), '\0')}, dbCell});
    for (auto& [row, rowRecords] : rows)
      plan_.newBlocks[dbCell.id].push_back({row, rowRecords.front().marker, rowRecords[1].marker});
    // Counts the existing blocks in front: with groups 0, 1 and 4, new group 2 gets place 2 and
    // goes before the first ROW record of group 4.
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
      auto& ahead = plan_.fates[next->rowRecords.front()].ahead;
      ahead.insert(ahead.end(), block.begin(), block.end());
    } else {
      // The sheet has blocks here, since planNewRows finds a home for each row of a sheet without
      // any. The group as key keeps several new blocks in ascending order.
      XlsStreamPlan::Fate& fate = plan_.fates[sheet.blocks.back().dbCell];
      for (const NewRecord& r : block) fate.insertAfter(group, r);
    }
    if (sheet.index >= 0) {
      plan_.indexEntries[sheet.index].push_back({place, dbCell});
      plan_.indexRowEnd[sheet.index] =
          std::max(plan_.indexRowEnd[sheet.index], rows.back().first + 1);
    }
  }
}

void XlsPlanBuilder::planGrownBlockRecords() {
  // The blocks' records grow by the rows and blocks they gain; the writer fills them in.
  const auto& records = book_.records_;
  for (const auto& [record, rows] : plan_.rowsAddedToBlocks) {
    XlsStreamPlan::Fate& fate = plan_.fates[record];
    fate.replaced = true;
    fate.replacement = {records[static_cast<size_t>(record)]};
    // Two bytes for each added row; the INDEX record below gets four for each new block.
    fate.replacement[0].data.append(QByteArray(2 * static_cast<qsizetype>(rows.size()), '\0'));
  }
  for (const auto& [record, entries] : plan_.indexEntries) {
    XlsStreamPlan::Fate& fate = plan_.fates[record];
    fate.replaced = true;
    fate.replacement = {records[static_cast<size_t>(record)]};
    fate.replacement[0].data.append(QByteArray(4 * static_cast<qsizetype>(entries.size()), '\0'));
  }
}

void XlsPlanBuilder::planChangedCells() {
  for (const auto& [index, editedSlots] : changedCells_) {
    const Record& old = book_.records_[static_cast<size_t>(index)];
    const QByteArray& d = old.data;
    const int row = le16(d, 0);
    const int first = le16(d, 2);
    XlsStreamPlan::Fate& fate = plan_.fates[index];
    fate.replaced = true;
    if (old.type == kMulRk || old.type == kMulBlank) {
      // The record of several cells becomes one record per cell.
      const bool rk = old.type == kMulRk;
      const int width = rk ? 6 : 2;
      // Row and first column take four bytes, the last column two. A MULRK of three cells has 24
      // bytes and (24 - 6) / 6 = 3; a MULBLANK of three has 12 and (12 - 6) / 2 = 3.
      const auto count = static_cast<int>((d.size() - 6) / width);
      for (int k = 0; k < count; ++k) {
        const std::uint16_t format = le16(d, 4 + k * width);
        const auto edit = editedSlots.find(k);
        if (edit != editedSlots.end()) {
          fate.replacement.push_back(newCell(row, first + k, format, edit->second->text));
        } else {
          Record r = cellHead(rk ? kRk : kBlank, row, first + k, format);
          if (rk) r.data.append(d.mid(6 + k * width, 4));
          fate.replacement.push_back(r);
        }
      }
    } else {
      // The old text gives up its reference and newCell counts the new one, so replacing text by
      // text leaves the total as it was.
      if (old.type == kLabelSst) --referenceChange_;
      fate.replacement.push_back(
          newCell(row, first, le16(d, 4), editedSlots.begin()->second->text));
    }
  }
}

void XlsPlanBuilder::planGrownRows() {
  for (const auto& [index, span] : grownRows_) {
    Record r = book_.records_[static_cast<size_t>(index)];
    if (r.data.size() < 6) continue;
    // The range only widens: 2 to 5 with a new cell in column 7 becomes 2 to 8, the end being
    // exclusive.
    putLe16(r.data, 2, static_cast<std::uint16_t>(std::min<int>(le16(r.data, 2), span.first)));
    putLe16(r.data, 4, static_cast<std::uint16_t>(std::max<int>(le16(r.data, 4), span.second)));
    plan_.fates[index].replaced = true;
    plan_.fates[index].replacement = {r};
  }
}

void XlsPlanBuilder::planGrownDimensions() {
  for (const auto& [sheet, span] : grownSheets_) {
    const int index = book_.sheets_[static_cast<size_t>(sheet)].dimensions;
    if (index < 0) continue;
    Record r = book_.records_[static_cast<size_t>(index)];
    if (r.data.size() < 12) continue;
    // Emptied cells do not shrink the sheet's range, as planEdit records a span only for new cells
    // with text.
    putLe32(r.data, 0, std::min<std::uint32_t>(le32(r.data, 0), span.firstRow));
    putLe32(r.data, 4, std::max<std::uint32_t>(le32(r.data, 4), span.endRow));
    putLe16(r.data, 8,
            static_cast<std::uint16_t>(std::min<int>(le16(r.data, 8), span.firstColumn)));
    putLe16(r.data, 10,
            static_cast<std::uint16_t>(std::max<int>(le16(r.data, 10), span.endColumn)));
    plan_.fates[index].replaced = true;
    plan_.fates[index].replacement = {r};
  }
}

void XlsPlanBuilder::planStrings() {
  SharedStringTable& table = pool_.table();
  // Summed in 64 bits and held at zero, so a count that was too low in the file cannot wrap round.
  // Strings without references stay in the table, since removing them would shift the indexes of
  // others.
  table.totalReferences = static_cast<std::uint32_t>(
      std::max<qint64>(0, static_cast<qint64>(table.totalReferences) + referenceChange_));
  plan_.strings = layOutSharedStrings(table);
  // A workbook without a string table gets one only when new text came in.
  plan_.writeStrings = book_.sst_ >= 0 || table.strings.size() > book_.strings_.strings.size();
}

}  // namespace office
