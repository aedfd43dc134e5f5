// Saving an .xls with row blocks: LibreOffice writes none (no DBCELL, no INDEX), so the tests
// give its report a DBCELL after each 32-row block and an INDEX in each worksheet, as Excel
// writes them, and check after changes and a save that every offset still names its record.

#include <gtest/gtest.h>
#include <QFile>
#include <algorithm>

#include "office/workbook/biffrecords.h"
#include "office/workbook/compoundfile.h"
#include "office/workbook/littleendian.h"
#include "office/workbook/workbook.h"

namespace office {
namespace {

using namespace biff;

// The substream type that a worksheet's BOF record carries at offset 2.
constexpr std::uint16_t kWorksheet = 0x0010;
// The record whose position an INDEX keeps at offset 12.
constexpr std::uint16_t kDefColWidth = 0x0055;

// The records that make up the cell part of a block. STRING, ARRAY, shared formula and TABLE
// records accompany formulas; counting them keeps a block from being closed in the middle of its
// cells.
bool isCellRecord(std::uint16_t type) {
  switch (type) {
    case kBlank:
    case kNumber:
    case kRk:
    case kMulRk:
    case kMulBlank:
    case kLabelSst:
    case kLabel:
    case kRString:
    case kBoolErr:
    case kFormula:
    case kString:
    case kArray:
    case kSharedFormula:
    case kTable:
      return true;
    default:
      return false;
  }
}

// The size is checked first because the type is read from bytes 2 and 3. The BOF of the workbook's
// globals has another type and does not match.
bool isWorksheetBof(const Record& r) {
  return r.type == kBof && r.data.size() >= 4 && le16(r.data, 2) == kWorksheet;
}

// A parsed workbook stream together with its container, which is kept so that a changed stream can
// be put back into it.
struct Stream {
  CompoundFile file;
  int entry = -1;
  std::vector<Record> records;
  QByteArray tail;
  std::vector<std::uint32_t> starts;  // each record's position, and the end
};

// Expects a fresh Stream, since the positions are appended to starts.
bool readStream(const QByteArray& bytes, Stream* s) {
  QString error;
  if (!s->file.read(bytes, &error)) return false;
  s->entry = s->file.findRootStream(QStringLiteral("Workbook"));
  if (s->entry < 0 || !parseRecords(s->file.streamData(s->entry), &s->records, &s->tail))
    return false;
  std::uint32_t at = 0;
  for (const Record& r : s->records) {
    s->starts.push_back(at);
    // Four bytes of header, type and length, come before the data: a ROW with 16 bytes of data at
    // 1000 puts the next record at 1020.
    at += 4 + static_cast<std::uint32_t>(r.data.size());
  }
  s->starts.push_back(at);
  return true;
}

// A block: its ROW records, then their cells, then the DBCELL.
struct Block {
  std::vector<int> rows;  // the ROW records (indices into the new records)
  // Stays -1 while the block is still open.
  int dbCell = -1;
};

// Works in passes: copy the records and insert empty INDEX and DBCELL records, give those their
// final sizes, compute every position, and only then write the offsets. Positions depend on all
// sizes before them, so sizing has to come first. Returns empty bytes when the stream cannot be
// read.
QByteArray withRowBlocks(const QByteArray& xls) {
  Stream in;
  if (!readStream(xls, &in)) return {};
  std::vector<Record> out;
  // Maps a record's old index to its new one.
  std::vector<int> moved(in.records.size());
  struct Sheet {
    int index = -1;
    int defColWidth = -1;
    std::vector<Block> blocks;
  };
  std::vector<Sheet> sheets;
  bool inSheet = false;
  for (size_t i = 0; i < in.records.size(); ++i) {
    const Record& r = in.records[i];
    moved[i] = static_cast<int>(out.size());
    out.push_back(r);
    if (isWorksheetBof(r)) {
      inSheet = true;
      // The INDEX goes directly after the BOF; its index is taken before it is appended.
      sheets.push_back({static_cast<int>(out.size()), -1, {}});
      out.push_back({kIndex, {}});
      continue;
    }
    if (!inSheet) continue;
    if (r.type == kEof) inSheet = false;
    if (r.type == kDefColWidth) sheets.back().defColWidth = moved[i];
    if (r.type == kRow) {
      // A ROW opens a new block when the sheet has none yet or the last one already has its
      // DBCELL.
      if (sheets.back().blocks.empty() || sheets.back().blocks.back().dbCell >= 0)
        sheets.back().blocks.push_back({});
      sheets.back().blocks.back().rows.push_back(moved[i]);
    }
    if (r.type != kRow && !isCellRecord(r.type)) continue;
    const std::uint16_t next = i + 1 < in.records.size() ? in.records[i + 1].type : 0;
    // Cells continue a block, and so does a ROW after a ROW, but a ROW after a cell begins the
    // next one. In ROW, ROW, NUMBER, NUMBER, ROW the DBCELL is put after the second NUMBER.
    const bool blockGoesOn = isCellRecord(next) || (next == kRow && r.type == kRow);
    if (!blockGoesOn && !sheets.back().blocks.empty() && sheets.back().blocks.back().dbCell < 0) {
      sheets.back().blocks.back().dbCell = static_cast<int>(out.size());
      out.push_back({kDbCell, {}});
    }
  }
  for (const Sheet& s : sheets) {
    // A DBCELL takes 4 bytes plus 2 per row, 68 for 32 rows; an INDEX takes 16 plus 4 per block,
    // 28 for three.
    for (const Block& b : s.blocks)
      out[static_cast<size_t>(b.dbCell)].data.resize(4 + 2 * std::ssize(b.rows));
    out[static_cast<size_t>(s.index)].data.resize(16 + 4 * std::ssize(s.blocks));
  }
  std::vector<std::uint32_t> at(out.size() + 1);
  for (size_t k = 0; k < out.size(); ++k)
    at[k + 1] = at[k] + 4 + static_cast<std::uint32_t>(out[k].data.size());
  for (Record& r : out)
    if (r.type == kBoundSheet) {
      // A BOUNDSHEET begins with the position of its sheet's BOF. The old position is turned into
      // a record index, that into the new index, and that into the new position.
      const auto old = std::find(in.starts.begin(), in.starts.end(), le32(r.data, 0));
      putLe32(r.data, 0, at[static_cast<size_t>(moved[old - in.starts.begin()])]);
    }
  for (const Sheet& s : sheets) {
    QByteArray& index = out[static_cast<size_t>(s.index)].data;
    int lastRow = 0;
    for (size_t n = 0; n < s.blocks.size(); ++n) {
      const Block& b = s.blocks[n];
      QByteArray& d = out[static_cast<size_t>(b.dbCell)].data;
      const std::uint32_t firstRow = at[static_cast<size_t>(b.rows.front())];
      // The distance back from the DBCELL to the block's first ROW.
      putLe32(d, 0, at[static_cast<size_t>(b.dbCell)] - firstRow);
      // Offsets form a chain: the first counts from the end of the first ROW record (4 + 16
      // bytes), each later one from the previous row's first cell. With ROWs at 1000 and 1020 and
      // one 18-byte NUMBER each at 1040 and 1058, the offsets are 20 and 18, and the DBCELL at
      // 1076 leads back 76.
      std::uint32_t previous = firstRow + 20;
      for (size_t q = 0; q < b.rows.size(); ++q) {
        const int row = le16(out[static_cast<size_t>(b.rows[q])].data, 0);
        lastRow = std::max(lastRow, row);
        // Cells lie between the last ROW and the DBCELL; the first record that starts with this
        // row number is the one wanted.
        for (int k = b.rows.back() + 1; k < b.dbCell; ++k)
          if (le16(out[static_cast<size_t>(k)].data, 0) == row) {
            putLe16(d, 4 + 2 * static_cast<qsizetype>(q),
                    static_cast<std::uint16_t>(at[static_cast<size_t>(k)] - previous));
            previous = at[static_cast<size_t>(k)];
            break;
          }
      }
      putLe32(index, 16 + 4 * static_cast<qsizetype>(n), at[static_cast<size_t>(b.dbCell)]);
    }
    // One past the last row, followed by the position of the DEFCOLWIDTH record, or 0 if the sheet
    // has none.
    putLe32(index, 8, static_cast<std::uint32_t>(lastRow + 1));
    putLe32(index, 12, s.defColWidth >= 0 ? at[static_cast<size_t>(s.defColWidth)] : 0);
  }
  QByteArray stream;
  for (const Record& r : out) appendRecord(stream, r);
  stream += in.tail;
  in.file.setStreamData(in.entry, stream);
  return in.file.write();
}

// What a reader that follows the offsets would trip over: a DBCELL that does not lead back to
// its block's first ROW record or to each row's first cell, an INDEX entry that is no DBCELL,
// an INDEX whose rows end before the last ROW record.
struct BlockCheck {
  int blocks = 0;
  std::vector<std::string> problems;
};

// Recomputes the positions from the saved bytes alone and collects every mismatch instead of
// stopping at the first.
BlockCheck checkBlocks(const QByteArray& xls) {
  BlockCheck check;
  Stream s;
  if (!readStream(xls, &s)) {
    check.problems.push_back("the stream does not read");
    return check;
  }
  // The index of the record that starts exactly at this position, or -1 when it falls inside a
  // record or at the end of the stream.
  auto recordAt = [&](std::uint32_t position) {
    const auto it = std::lower_bound(s.starts.begin(), s.starts.end() - 1, position);
    return it != s.starts.end() - 1 && *it == position ? static_cast<int>(it - s.starts.begin())
                                                       : -1;
  };
  for (size_t i = 0; i < s.records.size(); ++i) {
    if (!isWorksheetBof(s.records[i])) continue;
    int index = -1;
    int lastRow = -1;
    std::vector<int> rows;
    std::vector<std::uint32_t> dbCells;
    for (size_t k = i + 1; k < s.records.size() && s.records[k].type != kEof; ++k) {
      const Record& r = s.records[k];
      const std::string where = "record " + std::to_string(k) + ": ";
      if (r.type == kIndex) index = static_cast<int>(k);
      if (r.type == kRow) {
        rows.push_back(static_cast<int>(k));
        lastRow = std::max<int>(lastRow, le16(r.data, 0));
      }
      if (r.type != kDbCell) continue;
      ++check.blocks;
      dbCells.push_back(s.starts[k]);
      if (rows.empty() || le32(r.data, 0) != s.starts[k] - s.starts[static_cast<size_t>(rows[0])])
        check.problems.push_back(where + "DBCELL does not lead to its first ROW record");
      if (r.data.size() != 4 + 2 * std::ssize(rows))
        check.problems.push_back(where + "DBCELL has not one offset per ROW record");
      // Follows the same chain as withRowBlocks: from the end of the first ROW, then from cell to
      // cell.
      std::uint32_t cell = rows.empty() ? 0 : s.starts[static_cast<size_t>(rows[0])] + 20;
      // Also bounded by the data's size, so a DBCELL that is too short is reported above but not
      // read past its end.
      for (size_t n = 0; n < rows.size() && 4 + 2 * static_cast<qsizetype>(n) + 2 <= r.data.size();
           ++n) {
        const std::uint16_t offset = le16(r.data, 4 + 2 * static_cast<qsizetype>(n));
        cell += offset;
        // Only for later rows does 0 mean no cells. In a block with a single ROW the first cell
        // follows it directly, and its offset really is 0.
        if (offset == 0 && n > 0) continue;  // a row without cells
        const int c = recordAt(cell);
        if (c < 0 || !isCellRecord(s.records[static_cast<size_t>(c)].type) ||
            le16(s.records[static_cast<size_t>(c)].data, 0) !=
                le16(s.records[static_cast<size_t>(rows[n])].data, 0))
          check.problems.push_back(where + "DBCELL offset " + std::to_string(n) +
                                   " misses its row's first cell");
      }
      // The next ROW belongs to a new block.
      rows.clear();
    }
    if (index < 0) continue;
    const QByteArray& d = s.records[static_cast<size_t>(index)].data;
    std::vector<std::uint32_t> entries;
    for (qsizetype at = 16; at + 4 <= d.size(); at += 4) entries.push_back(le32(d, at));
    // The order counts too: entries must name the DBCELL records as they follow in the sheet.
    if (entries != dbCells)
      check.problems.push_back("INDEX of the sheet at " + std::to_string(i) +
                               " does not list its DBCELL records");
    // For a sheet without rows lastRow is -1, so any value will do.
    if (static_cast<int>(le32(d, 8)) < lastRow + 1)
      check.problems.push_back("INDEX of the sheet at " + std::to_string(i) +
                               " ends before its last row");
  }
  return check;
}

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
QByteArray blockedReport() {
  QFile f(QStringLiteral(STENDOR_OFFICE_FIXTURES "/report.xls"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return withRowBlocks(f.readAll());
}

// Tests the helpers themselves, so that the next test can build on a blocked copy known to be
// consistent.
TEST(XlsRowBlocks, TheBlockedCopyReadsAsTheFixtureAndItsOffsetsHold) {
  QFile f(QStringLiteral(STENDOR_OFFICE_FIXTURES "/report.xls"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray plain = f.readAll();
  const QByteArray blocked = withRowBlocks(plain);
  const BlockCheck check = checkBlocks(blocked);
  // Without this, a copy with no blocks at all would pass, as there would be no offset to find
  // wrong.
  EXPECT_GT(check.blocks, 10);
  EXPECT_EQ(check.problems, std::vector<std::string>{});
  auto a = Workbook::fromBytes(plain);
  auto b = Workbook::fromBytes(blocked);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(b->sheetCount(), a->sheetCount());
  for (int s = 0; s < a->sheetCount(); ++s)
    for (int r = 0; r < a->usedRows(s); ++r)
      for (int c = 0; c < a->usedColumns(s); ++c)
        ASSERT_EQ(b->cellText(s, r, c), a->cellText(s, r, c)) << s << ":" << r << "," << c;
  // Saved unchanged, the stream is the one read.
  EXPECT_EQ(checkBlocks(b->saved()).problems, std::vector<std::string>{});
}

TEST(XlsRowBlocks, ASaveKeepsEveryDbCellAndIndexPointingAtItsRecords) {
  struct Change {
    int sheet, row, column;
    const char* text;
  };
  // Rows and columns count from 0. The changes cover replaced and emptied cells, new rows inside
  // existing blocks, and rows far enough down to need new ones.
  const Change changes[] = {
      {1, 10, 2, "a marker replaced"},
      {1, 10, 5, "beside the row's cells"},
      {1, 40, 0, ""},  // emptied
      {0, 6, 1, "a new row in the first block"},
      {1, 310, 2, "a new row in the last block"},
      {1, 400, 0, "a block of its own"},
      {1, 401, 3, "beside it"},
      {1, 1000, 1, "another block after it"},
      {2, 5, 0, "a new row of a sheet of one row"},
  };
  const QByteArray blocked = blockedReport();
  const int blocksBefore = checkBlocks(blocked).blocks;
  auto book = Workbook::fromBytes(blocked);
  ASSERT_TRUE(book);
  for (const Change& c : changes)
    ASSERT_TRUE(book->setCellText(c.sheet, c.row, c.column, QString::fromUtf8(c.text)))
        << c.sheet << ":" << c.row << "," << c.column;
  const QByteArray saved = book->saved();
  const BlockCheck check = checkBlocks(saved);
  EXPECT_EQ(check.problems, std::vector<std::string>{});
  EXPECT_EQ(check.blocks, blocksBefore + 2);  // rows 400 and 401 share one, row 1000 has one
  auto again = Workbook::fromBytes(saved);
  ASSERT_TRUE(again);
  for (const Change& c : changes)
    EXPECT_EQ(again->cellText(c.sheet, c.row, c.column), QString::fromUtf8(c.text))
        << c.sheet << ":" << c.row << "," << c.column;
  // Row 1000 is the last one used, counted from 0.
  EXPECT_EQ(again->usedRows(1), 1001);
}

}  // namespace
}  // namespace office
