#include "office/workbook/xlsrecordwriter.h"

#include <algorithm>

namespace office {

namespace {

using namespace biff;

// A row block's offsets: to its first ROW record, then from the end of that record to the
// first row's first cell, and from each row's first cell to the next one's.
void writeBlockOffsets(QByteArray& d, std::uint32_t here, std::uint32_t firstRow,
                       const std::vector<std::uint32_t>& firstCells) {
  d.resize(4 + 2 * static_cast<qsizetype>(firstCells.size()));
  putLe32(d, 0, here - firstRow);
  std::uint32_t previous = firstRow + 20;
  for (size_t n = 0; n < firstCells.size(); ++n) {
    const std::uint32_t delta = firstCells[n] - previous;
    putLe16(d, 4 + 2 * static_cast<qsizetype>(n), delta <= 0xFFFF ? delta : 0);
    previous = firstCells[n];
  }
}

}  // namespace

XlsRecordWriter::XlsRecordWriter(const XlsWorkbook& book, const XlsStreamPlan& plan)
    : book_(book), plan_(plan) {}

QByteArray XlsRecordWriter::write() {
  layOut();
  locate();
  for (size_t k = 0; k < out_.size(); ++k) {
    const Origin origin = origins_[k];
    if (origin.kind == Origin::Kind::Marked && out_[k].type == kDbCell) {
      const auto rows = plan_.newBlocks.find(origin.id);
      if (rows != plan_.newBlocks.end()) fillNewBlock(k, rows->second);
      continue;
    }
    if (origin.kind != Origin::Kind::Read) continue;
    QByteArray& d = out_[k].data;
    switch (out_[k].type) {
      case kBoundSheet:
        if (d.size() >= 4) putLe32(d, 0, movedPosition(le32(d, 0)));
        break;
      case kIndex:
        moveIndex(k, origin.id);
        break;
      case kDbCell:
        moveDbCell(k, origin.id);
        break;
      default:
        break;
    }
  }
  fillExtSst();

  QByteArray stream;
  stream.reserve(static_cast<qsizetype>(pos_) + book_.tail_.size());
  for (const Record& r : out_) appendRecord(stream, r);
  stream.append(book_.tail_);
  return stream;
}

void XlsRecordWriter::put(const Record& record, Origin origin) {
  out_.push_back(record);
  origins_.push_back(origin);
  pos_ += 4 + static_cast<std::uint32_t>(record.data.size());
}

void XlsRecordWriter::putNew(const XlsStreamPlan::NewRecord& record) {
  put(record.record, record.marker.named() ? Origin{Origin::Kind::Marked, record.marker.id}
                                           : Origin{Origin::Kind::New, 0});
}

void XlsRecordWriter::putStrings() {
  sstOut_ = static_cast<int>(out_.size());
  for (const Record& r : plan_.strings.records) put(r, {Origin::Kind::New, 0});
}

void XlsRecordWriter::putExtSst(Origin origin) {
  extSstOut_ = static_cast<int>(out_.size());
  put({kExtSst, QByteArray(extSstSize(plan_.strings), '\0')}, origin);
}

void XlsRecordWriter::layOut() {
  const auto& records = book_.records_;
  const bool strings = plan_.writeStrings;
  moved_.assign(records.size() + 1, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const int index = static_cast<int>(i);
    const Origin read{Origin::Kind::Read, index};
    moved_[i] = pos_;
    if (strings && index == book_.sst_) {
      putStrings();
      for (; static_cast<int>(i) + 1 < book_.sstEnd_; ++i) moved_[i + 1] = pos_;
      continue;
    }
    if (strings && index == book_.extSst_) {
      putExtSst(read);
      continue;
    }
    if (strings && book_.sst_ < 0 && index == book_.globalsEof_) {
      putStrings();
      putExtSst({Origin::Kind::New, 0});
    }
    const auto fate = plan_.fates.find(index);
    if (fate == plan_.fates.end()) {
      put(records[i], read);
      continue;
    }
    for (const XlsStreamPlan::NewRecord& r : fate->second.ahead) putNew(r);
    moved_[i] = pos_;
    for (const XlsStreamPlan::NewRecord& r : fate->second.before) putNew(r);
    if (fate->second.replaced)
      for (const Record& r : fate->second.replacement) put(r, read);
    else
      put(records[i], read);
    for (const auto& [key, r] : fate->second.after) putNew(r);
  }
  moved_[records.size()] = pos_;
}

void XlsRecordWriter::locate() {
  outStarts_.resize(out_.size());
  std::uint32_t at = 0;
  for (size_t k = 0; k < out_.size(); ++k) {
    outStarts_[k] = at;
    at += 4 + static_cast<std::uint32_t>(out_[k].data.size());
  }
  marked_.assign(static_cast<size_t>(plan_.markers), 0);
  for (size_t k = 0; k < out_.size(); ++k)
    if (origins_[k].kind == Origin::Kind::Marked)
      marked_[static_cast<size_t>(origins_[k].id)] = outStarts_[k];
}

std::uint32_t XlsRecordWriter::movedPosition(std::uint32_t p) const {
  const auto& starts = book_.starts_;
  const auto it = std::upper_bound(starts.begin(), starts.end(), p);
  const auto i = static_cast<size_t>(std::max<std::ptrdiff_t>(0, it - starts.begin() - 1));
  return moved_[i] + (p - starts[i]);
}

std::uint32_t XlsRecordWriter::markedPosition(XlsStreamPlan::Marker marker) const {
  return marked_[static_cast<size_t>(marker.id)];
}

const std::vector<int>& XlsRecordWriter::blockRowsOf(int dbCell) const {
  static const std::vector<int> none;
  for (const XlsWorkbook::Sheet& sheet : book_.sheets_)
    for (const XlsWorkbook::Sheet::Block& b : sheet.blocks)
      if (b.dbCell == dbCell) return b.rowRecords;
  return none;
}

void XlsRecordWriter::fillNewBlock(size_t k, const std::vector<XlsStreamPlan::AddedRow>& rows) {
  std::vector<std::uint32_t> cells;
  for (const XlsStreamPlan::AddedRow& row : rows) cells.push_back(markedPosition(row.firstCell));
  writeBlockOffsets(out_[k].data, outStarts_[k], markedPosition(rows.front().rowRecord), cells);
}

void XlsRecordWriter::moveIndex(size_t k, int record) {
  QByteArray& d = out_[k].data;
  if (d.size() < 16) return;
  const QByteArray& old = book_.records_[static_cast<size_t>(record)].data;
  std::vector<std::uint32_t> blocks;
  for (qsizetype at = 16; at + 4 <= old.size(); at += 4)
    blocks.push_back(movedPosition(le32(old, at)));
  const auto added = plan_.indexEntries.find(record);
  if (added != plan_.indexEntries.end())
    for (auto it = added->second.rbegin(); it != added->second.rend(); ++it)
      blocks.insert(blocks.begin() + std::min<std::ptrdiff_t>(it->place, std::ssize(blocks)),
                    markedPosition(it->dbCell));
  const auto end = plan_.indexRowEnd.find(record);
  if (end != plan_.indexRowEnd.end())
    putLe32(d, 8, std::max<std::uint32_t>(le32(old, 8), static_cast<std::uint32_t>(end->second)));
  putLe32(d, 12, movedPosition(le32(old, 12)));
  for (size_t n = 0; n < blocks.size() && 16 + 4 * static_cast<qsizetype>(n) + 4 <= d.size(); ++n)
    putLe32(d, 16 + 4 * static_cast<qsizetype>(n), blocks[n]);
}

void XlsRecordWriter::moveDbCell(size_t k, int record) {
  const QByteArray& old = book_.records_[static_cast<size_t>(record)].data;
  const std::uint32_t oldHere = book_.starts_[static_cast<size_t>(record)];
  const std::uint32_t back = old.size() >= 4 ? le32(old, 0) : 0;
  if (back == 0 || back > oldHere) return;
  const std::uint32_t oldRow = oldHere - back;
  std::vector<std::pair<int, std::uint32_t>> cells;  // row, its first cell
  std::uint32_t oldCell = oldRow + 20;
  std::uint32_t firstRow = movedPosition(oldRow);
  const auto& blockRows = blockRowsOf(record);
  for (qsizetype at = 4; at + 2 <= old.size(); at += 2) {
    oldCell += le16(old, at);
    const size_t n = static_cast<size_t>(at - 4) / 2;
    cells.push_back(
        {n < blockRows.size() ? recordRow(book_.records_[static_cast<size_t>(blockRows[n])]) : -1,
         movedPosition(oldCell)});
  }
  const auto added = plan_.rowsAddedToBlocks.find(record);
  if (added != plan_.rowsAddedToBlocks.end())
    for (const XlsStreamPlan::AddedRow& row : added->second) {
      firstRow = std::min(firstRow, markedPosition(row.rowRecord));
      const auto at = std::find_if(cells.begin(), cells.end(),
                                   [&row](const auto& c) { return c.first > row.row; });
      cells.insert(at, {row.row, markedPosition(row.firstCell)});
    }
  std::vector<std::uint32_t> firstCells;
  for (const auto& c : cells) firstCells.push_back(c.second);
  writeBlockOffsets(out_[k].data, outStarts_[k], firstRow, firstCells);
}

void XlsRecordWriter::fillExtSst() {
  if (extSstOut_ < 0) return;
  std::vector<std::uint32_t> sstStarts(
      outStarts_.begin() + sstOut_,
      outStarts_.begin() + sstOut_ + static_cast<std::ptrdiff_t>(plan_.strings.records.size()));
  out_[static_cast<size_t>(extSstOut_)].data = extSstData(plan_.strings, sstStarts);
}

}  // namespace office
