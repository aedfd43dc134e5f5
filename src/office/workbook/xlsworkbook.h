#pragma once
// A BIFF8 workbook (.xls): the Workbook stream of a compound file as a list of records. The cell
// index points into the records; changes are kept aside and applied by save, which rewrites
// only the shared strings, the changed cells and the stream offsets that move with them.

#include <QHash>
#include <QSet>
#include <vector>

#include "office/workbook/biffrecords.h"
#include "office/workbook/compoundfile.h"
#include "office/workbook/sharedstrings.h"
#include "office/workbook/workbook.h"

namespace office {

class XlsWorkbook final : public Workbook {
 public:
  bool load(const QByteArray& file, QString* error);

  int sheetCount() const override { return static_cast<int>(sheets_.size()); }
  QString sheetName(int sheet) const override;
  int usedRows(int sheet) const override;
  int usedColumns(int sheet) const override;
  CellType cellType(int sheet, int row, int column) const override;
  QString cellText(int sheet, int row, int column) const override;
  bool setCellText(int sheet, int row, int column, const QString& text) override;
  QByteArray saved(QString* error) const override;

  // The Workbook stream as save would write it (exposed for the save and its tests).
  QByteArray workbookStream() const;

 private:
  // Saving plans the stream from the records and edits, then writes the plan.
  friend class XlsPlanBuilder;
  friend class XlsRecordWriter;

  struct Cell {
    int record = -1;  // the cell's record
    int slot = -1;    // its place in a MULRK or MULBLANK record, -1 for a record of one cell
    int last = -1;    // the last record that belongs to the cell (a formula's STRING record)
    CellType type = CellType::Empty;
    QString text;
  };
  struct Sheet {
    QString name;
    int boundSheet = -1;
    int bof = -1;
    int eof = -1;
    int dimensions = -1;
    int rows = 0;
    int columns = 0;
    QHash<std::uint32_t, Cell> cells;
    QHash<int, int> rowRecords;  // row → its ROW record
    QSet<int> rowsWithCells;
    // The row blocks: each one's DBCELL record and ROW records, in file order.
    struct Block {
      int dbCell = -1;
      std::vector<int> rowRecords;
    };
    std::vector<Block> blocks;
    int index = -1;  // the INDEX record
  };
  struct Edit {
    int sheet = 0;
    int row = 0;
    int column = 0;
    QString text;
  };

  bool loadSheet(Sheet& sheet, QString* error);
  void indexCell(Sheet& sheet, int record, int slot, int row, int column, CellType type,
                 const QString& text);
  const Cell* cellAt(int sheet, int row, int column) const;
  const Edit* editAt(int sheet, int row, int column) const;

  CompoundFile container_;
  int workbookEntry_ = -1;
  std::vector<biff::Record> records_;
  std::vector<std::uint32_t> starts_;  // each record's stream position, and the stream's end
  QByteArray tail_;
  biff::SharedStringTable strings_;
  int sst_ = -1;     // the SST record
  int sstEnd_ = -1;  // one past its last CONTINUE record
  int extSst_ = -1;
  int globalsEof_ = -1;
  std::vector<Sheet> sheets_;
  std::vector<Edit> edits_;
  QHash<std::uint64_t, int> editIndex_;  // (sheet, row, column) → edits_
};

}  // namespace office
