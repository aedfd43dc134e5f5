#include "office/workbook/xlsworkbook.h"

#include <algorithm>
#include <cstring>

#include "office/workbook/celltext.h"
#include "office/workbook/littleendian.h"

namespace office {

namespace {

using namespace biff;

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kWorksheetSubstream = 0x0010;

std::uint64_t editKey(int sheet, int row, int column) {
  return (static_cast<std::uint64_t>(sheet) << 32) | cellKey(row, column);
}

double rkValue(std::uint32_t rk) {
  double v = 0;
  if (rk & 2) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

CellType rkType(std::uint32_t rk) {
  return (rk & 3) == 2 ? CellType::Integer : CellType::Real;
}

double doubleAt(const QByteArray& b, qsizetype at) {
  const std::uint64_t bits = le32(b, at) | (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

QString errorText(int code) {
  switch (code) {
    case 0x00:
      return QStringLiteral("#NULL!");
    case 0x07:
      return QStringLiteral("#DIV/0!");
    case 0x0F:
      return QStringLiteral("#VALUE!");
    case 0x17:
      return QStringLiteral("#REF!");
    case 0x1D:
      return QStringLiteral("#NAME?");
    case 0x24:
      return QStringLiteral("#NUM!");
    default:
      return QStringLiteral("#N/A");
  }
}

}  // namespace

bool XlsWorkbook::load(const QByteArray& file, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!container_.read(file, error)) return false;
  workbookEntry_ = container_.findRootStream(QStringLiteral("Workbook"));
  if (workbookEntry_ < 0) return fail(QStringLiteral("no BIFF8 Workbook stream"));
  if (!parseRecords(container_.streamData(workbookEntry_), &records_, &tail_))
    return fail(QStringLiteral("a record runs past the Workbook stream's end"));
  starts_.clear();
  starts_.reserve(records_.size() + 1);
  std::uint32_t at = 0;
  for (const Record& r : records_) {
    starts_.push_back(at);
    at += 4 + static_cast<std::uint32_t>(r.data.size());
  }
  starts_.push_back(at);
  if (records_.empty() || records_[0].type != kBof || records_[0].data.size() < 4 ||
      le16(records_[0].data, 0) != kBiff8 || le16(records_[0].data, 2) != kGlobalsSubstream)
    return fail(QStringLiteral("not a BIFF8 workbook"));

  std::vector<int> boundSheets;
  size_t i = 1;
  for (; i < records_.size() && records_[i].type != kEof; ++i) {
    const Record& r = records_[i];
    if (r.type == kFilePass) return fail(QStringLiteral("the workbook is encrypted"));
    if (r.type == kBoundSheet) boundSheets.push_back(static_cast<int>(i));
    if (r.type == kExtSst) extSst_ = static_cast<int>(i);
    if (r.type == kSst && sst_ < 0) {
      sst_ = static_cast<int>(i);
      std::vector<QByteArray> blocks{r.data};
      size_t k = i + 1;
      for (; k < records_.size() && records_[k].type == kContinue; ++k)
        blocks.push_back(records_[k].data);
      sstEnd_ = static_cast<int>(k);
      if (!readSharedStrings(blocks, &strings_))
        return fail(QStringLiteral("the shared string table is damaged"));
    }
  }
  if (i >= records_.size()) return fail(QStringLiteral("the workbook globals have no end"));
  globalsEof_ = static_cast<int>(i);

  for (int b : boundSheets) {
    const QByteArray& d = records_[static_cast<size_t>(b)].data;
    if (d.size() < 8) return fail(QStringLiteral("a sheet entry is damaged"));
    if (static_cast<std::uint8_t>(d[5]) != 0) continue;  // chart, macro or module sheet
    Sheet sheet;
    sheet.boundSheet = b;
    if (!readUnicodeString(d, 6, 1, &sheet.name))
      return fail(QStringLiteral("a sheet name is damaged"));
    const auto pos = std::lower_bound(starts_.begin(), starts_.end() - 1, le32(d, 0));
    if (pos == starts_.end() - 1 || *pos != le32(d, 0))
      return fail(QStringLiteral("a sheet does not start at a record"));
    sheet.bof = static_cast<int>(pos - starts_.begin());
    if (!loadSheet(sheet, error)) return false;
    sheets_.push_back(std::move(sheet));
  }
  return true;
}

bool XlsWorkbook::loadSheet(Sheet& sheet, QString* error) {
  const Record& bof = records_[static_cast<size_t>(sheet.bof)];
  if (bof.type != kBof || bof.data.size() < 4 || le16(bof.data, 2) != kWorksheetSubstream) {
    if (error) *error = QStringLiteral("sheet \"%1\" is not a worksheet").arg(sheet.name);
    return false;
  }
  int depth = 0;  // embedded charts bring substreams of their own
  std::vector<int> blockRows;
  for (size_t i = static_cast<size_t>(sheet.bof) + 1; i < records_.size(); ++i) {
    const Record& r = records_[i];
    const QByteArray& d = r.data;
    const int index = static_cast<int>(i);
    if (r.type == kBof) {
      ++depth;
      continue;
    }
    if (r.type == kEof) {
      if (depth-- == 0) {
        sheet.eof = index;
        return true;
      }
      continue;
    }
    if (depth > 0 || d.size() < 6) continue;
    const int row = le16(d, 0);
    const int col = le16(d, 2);
    QString text;
    bool wide = false;
    switch (r.type) {
      case kDimensions:
        sheet.dimensions = index;
        break;
      case kRow:
        sheet.rowRecords.insert(row, index);
        blockRows.push_back(index);
        break;
      case kDbCell:
        sheet.blocks.push_back({index, std::move(blockRows)});
        blockRows.clear();
        break;
      case kIndex:
        sheet.index = index;
        break;
      case kBlank:
        indexCell(sheet, index, -1, row, col, CellType::Empty, {});
        break;
      case kNumber:
        if (d.size() >= 14)
          indexCell(sheet, index, -1, row, col, CellType::Real, numberText(doubleAt(d, 6)));
        break;
      case kRk:
        if (d.size() >= 10)
          indexCell(sheet, index, -1, row, col, rkType(le32(d, 6)),
                    numberText(rkValue(le32(d, 6))));
        break;
      case kBoolErr:
        if (d.size() >= 8) {
          const int value = static_cast<std::uint8_t>(d[6]);
          if (d[7] == 0)
            indexCell(sheet, index, -1, row, col, CellType::Integer, QString::number(value));
          else
            indexCell(sheet, index, -1, row, col, CellType::Text8, errorText(value));
        }
        break;
      case kLabel:
      case kRString:
        if (readUnicodeString(d, 6, 2, &text, &wide))
          indexCell(sheet, index, -1, row, col, wide ? CellType::WideText : CellType::Text8, text);
        break;
      case kLabelSst:
        if (d.size() >= 10) {
          const std::uint32_t n = le32(d, 6);
          const bool known = n < strings_.strings.size();
          const SharedString* s = known ? &strings_.strings[n] : nullptr;
          indexCell(sheet, index, -1, row, col, s && s->wide ? CellType::WideText : CellType::Text8,
                    s ? s->text : QString());
        }
        break;
      case kMulRk:
        for (int k = 0; 6 + k * 6 + 6 <= d.size(); ++k) {
          const std::uint32_t rk = le32(d, 6 + k * 6);
          indexCell(sheet, index, k, row, col + k, rkType(rk), numberText(rkValue(rk)));
        }
        break;
      case kMulBlank:
        for (int k = 0; 6 + k * 2 + 2 <= d.size(); ++k)
          indexCell(sheet, index, k, row, col + k, CellType::Empty, {});
        break;
      case kFormula:
        if (d.size() >= 20) {
          if (le16(d, 12) != 0xFFFF) {
            text = numberText(doubleAt(d, 6));
          } else if (d[6] == 0 && i + 1 < records_.size() && records_[i + 1].type == kString) {
            readUnicodeString(records_[i + 1].data, 0, 2, &text);
          } else if (d[6] == 1) {
            text = QString::number(static_cast<std::uint8_t>(d[8]));
          } else if (d[6] == 2) {
            text = errorText(static_cast<std::uint8_t>(d[8]));
          }
          indexCell(sheet, index, -1, row, col, CellType::Formula, text);
          if (i + 1 < records_.size() && records_[i + 1].type == kString)
            sheet.cells[cellKey(row, col)].last = index + 1;
        }
        break;
      default:
        break;
    }
  }
  if (error) *error = QStringLiteral("sheet \"%1\" has no end").arg(sheet.name);
  return false;
}

void XlsWorkbook::indexCell(Sheet& sheet, int record, int slot, int row, int column, CellType type,
                            const QString& text) {
  if (row >= kMaxWorkbookRows || column >= kMaxWorkbookColumns) return;
  sheet.cells.insert(cellKey(row, column), Cell{record, slot, record, type, text});
  sheet.rowsWithCells.insert(row);
  sheet.rows = std::max(sheet.rows, row + 1);
  sheet.columns = std::max(sheet.columns, column + 1);
}

QString XlsWorkbook::sheetName(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? sheets_[static_cast<size_t>(sheet)].name : QString();
}

int XlsWorkbook::usedRows(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? sheets_[static_cast<size_t>(sheet)].rows : 0;
}

int XlsWorkbook::usedColumns(int sheet) const {
  return sheet >= 0 && sheet < sheetCount() ? sheets_[static_cast<size_t>(sheet)].columns : 0;
}

const XlsWorkbook::Cell* XlsWorkbook::cellAt(int sheet, int row, int column) const {
  if (sheet < 0 || sheet >= sheetCount() || row < 0 || column < 0) return nullptr;
  const auto& cells = sheets_[static_cast<size_t>(sheet)].cells;
  const auto it = cells.constFind(cellKey(row, column));
  return it == cells.constEnd() ? nullptr : &it.value();
}

const XlsWorkbook::Edit* XlsWorkbook::editAt(int sheet, int row, int column) const {
  const auto it = editIndex_.constFind(editKey(sheet, row, column));
  return it == editIndex_.constEnd() ? nullptr : &edits_[static_cast<size_t>(it.value())];
}

CellType XlsWorkbook::cellType(int sheet, int row, int column) const {
  if (const Edit* e = editAt(sheet, row, column))
    return e->text.isEmpty() ? CellType::Empty : CellType::WideText;
  const Cell* c = cellAt(sheet, row, column);
  return c ? c->type : CellType::Empty;
}

QString XlsWorkbook::cellText(int sheet, int row, int column) const {
  if (const Edit* e = editAt(sheet, row, column)) return e->text;
  const Cell* c = cellAt(sheet, row, column);
  return c ? c->text : QString();
}

bool XlsWorkbook::setCellText(int sheet, int row, int column, const QString& text) {
  if (sheet < 0 || sheet >= sheetCount() || row < 0 || row >= kMaxWorkbookRows || column < 0 ||
      column >= kMaxWorkbookColumns || text.size() > 0xFFFF)
    return false;
  Sheet& s = sheets_[static_cast<size_t>(sheet)];
  const Cell* c = cellAt(sheet, row, column);
  if (c) {
    // A formula that anchors a shared formula, an array or a table is read by its neighbours.
    const auto next = static_cast<size_t>(c->last) + 1;
    if (records_[static_cast<size_t>(c->record)].type == kFormula && next < records_.size() &&
        (records_[next].type == kSharedFormula || records_[next].type == kArray ||
         records_[next].type == kTable))
      return false;
  } else if (!s.rowsWithCells.contains(row) && !text.isEmpty()) {
    // A new row joins the rows beside it; a row whose ROW record stands without cells, or a
    // sheet without any, has no place for it that the block index could point at.
    if (s.rowRecords.contains(row) || s.rowRecords.isEmpty()) return false;
  }
  const std::uint64_t key = editKey(sheet, row, column);
  const auto it = editIndex_.constFind(key);
  if (it != editIndex_.constEnd()) {
    edits_[static_cast<size_t>(it.value())].text = text;
  } else {
    editIndex_.insert(key, static_cast<int>(edits_.size()));
    edits_.push_back({sheet, row, column, text});
  }
  if (!text.isEmpty()) {
    s.rows = std::max(s.rows, row + 1);
    s.columns = std::max(s.columns, column + 1);
  }
  return true;
}

QByteArray XlsWorkbook::saved(QString*) const {
  CompoundFile out = container_;
  out.setStreamData(workbookEntry_, workbookStream());
  return out.write();
}

}  // namespace office
