#pragma once
// The second half of saving an .xls: lays out the records of a plan (XlsPlanBuilder) and writes
// them as the Workbook stream, with every stream position that points past a change moved:
// BOUNDSHEET, INDEX and DBCELL records, and the EXTSST index of the shared strings.

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "office/workbook/xlsstreamplan.h"
#include "office/workbook/xlsworkbook.h"

namespace office {

class XlsRecordWriter {
 public:
  XlsRecordWriter(const XlsWorkbook& book, const XlsStreamPlan& plan);
  QByteArray write();

 private:
  // Where a record of the written stream comes from.
  struct Origin {
    enum class Kind {
      Read,    // a record read, or what replaces it: `id` is its index
      New,     // a new record nobody points at (cells, the shared strings)
      Marked,  // a new record a block or INDEX points at: `id` is its marker's
    };
    Kind kind;
    int id;
  };

  void layOut();
  void put(const biff::Record& record, Origin origin);
  void putNew(const XlsStreamPlan::NewRecord& record);
  void putStrings();
  void putExtSst(Origin origin);
  void locate();  // where each record written starts, and each marked one
  std::uint32_t movedPosition(std::uint32_t oldPosition) const;
  std::uint32_t markedPosition(XlsStreamPlan::Marker marker) const;
  void fillNewBlock(size_t k, const std::vector<XlsStreamPlan::AddedRow>& rows);
  void moveIndex(size_t k, int record);
  void moveDbCell(size_t k, int record);
  void fillExtSst();
  const std::vector<int>& blockRowsOf(int dbCell) const;

  const XlsWorkbook& book_;
  const XlsStreamPlan& plan_;
  std::vector<biff::Record> out_;
  std::vector<Origin> origins_;
  std::vector<std::uint32_t> moved_;  // record read → where it now starts
  std::uint32_t pos_ = 0;             // the end of what is laid out
  int sstOut_ = -1;
  int extSstOut_ = -1;
  std::vector<std::uint32_t> outStarts_;
  std::vector<std::uint32_t> marked_;  // marker → where its record starts
};

}  // namespace office
