#pragma once
// The first half of saving an .xls: decides from a workbook's edits which records the Workbook
// stream gets — changed cells, cells and rows added beside the existing ones, new row blocks,
// grown ROW, DIMENSIONS, DBCELL and INDEX records — and which shared strings.

#include <QHash>
#include <map>
#include <unordered_map>

#include "office/workbook/xlsstreamplan.h"
#include "office/workbook/xlsworkbook.h"

namespace office {

class XlsPlanBuilder {
 public:
  explicit XlsPlanBuilder(const XlsWorkbook& book);
  XlsStreamPlan build();

 private:
  using Edit = XlsWorkbook::Edit;
  using Sheet = XlsWorkbook::Sheet;
  using NewRecord = XlsStreamPlan::NewRecord;

  // The shared strings with the texts edits add; an edit's text reuses an unformatted string.
  class StringPool {
   public:
    explicit StringPool(const biff::SharedStringTable& table) : table_(table) {}
    std::uint32_t indexOf(const QString& text);
    biff::SharedStringTable& table() { return table_; }

   private:
    biff::SharedStringTable table_;
    QHash<QString, std::uint32_t> plain_;
  };

  // A span of rows and columns, each as first and one past the last.
  struct Span {
    int firstRow, endRow, firstColumn, endColumn;
  };

  XlsStreamPlan::Marker newMarker() { return {plan_.markers++}; }
  biff::Record newCell(int row, int column, std::uint16_t format, const QString& text);
  void planEdit(const Edit& edit);
  void planCellInItsRow(const Edit& edit);
  void planNewRows();
  void planRowInBlock(int sheetIndex, int row, const Sheet::Block& home, const NewRecord& rowRecord,
                      const std::vector<NewRecord>& cells);
  void planNewBlocks();
  void planGrownBlockRecords();
  void planChangedCells();
  void planGrownRows();
  void planGrownDimensions();
  void planStrings();
  int rowOf(int record) const { return recordRow(book_.records_[static_cast<size_t>(record)]); }
  int firstCellRecord(int sheet, int row) const;  // the record of the row's first cell
  int lastCellRecord(int sheet, int row) const;   // the last record of its last cell

  const XlsWorkbook& book_;
  XlsStreamPlan plan_;
  StringPool pool_;
  qint64 referenceChange_ = 0;  // LABELSST records gained, less those lost
  std::map<int, std::map<int, const Edit*>> changedCells_;  // record → slot → edit
  std::unordered_map<int, std::pair<int, int>> grownRows_;  // ROW record → first, end column
  std::unordered_map<int, Span> grownSheets_;               // sheet → what its new cells span
  std::map<std::pair<int, int>, std::map<int, const Edit*>> newRows_;  // (sheet, row) → cells
  // Rows of 32-row groups without a block: (sheet, group) → each row with its ROW record first.
  std::map<std::pair<int, int>, std::vector<std::pair<int, std::vector<NewRecord>>>> newBlocks_;
};

}  // namespace office
