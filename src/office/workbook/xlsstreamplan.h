#pragma once
// What a save writes into the Workbook stream, decided before a byte is laid out: for each
// record read, what goes ahead of it, in its place and after it; the rows and row blocks the
// edits add, whose offsets the record writer fills in once it knows where everything lies; the
// shared string table.

#include <unordered_map>
#include <utility>
#include <vector>

#include "office/workbook/biffrecords.h"
#include "office/workbook/littleendian.h"
#include "office/workbook/sharedstrings.h"

namespace office {

struct XlsStreamPlan {
  // Names a new record whose stream position a row block or an INDEX record points at: the ROW
  // record and the first cell of a new row, the DBCELL record of a new block.
  struct Marker {
    static constexpr int kUnnamed = -1;
    int id = kUnnamed;
    bool named() const { return id != kUnnamed; }
  };

  struct NewRecord {
    biff::Record record;
    Marker marker;
  };

  // What becomes of one record read. Records of other rows or blocks go before it (`ahead`);
  // new cells of its own row that come first go `before` it and count as its start.
  struct Fate {
    std::vector<NewRecord> ahead;
    std::vector<NewRecord> before;
    bool replaced = false;
    std::vector<biff::Record> replacement;
    std::vector<std::pair<int, NewRecord>> after;  // ordered by their keys

    void insertAfter(int key, NewRecord record);
  };

  // A row added to a block: where its ROW record and its first cell land decide the offsets of
  // the block's DBCELL record.
  struct AddedRow {
    int row = 0;
    Marker rowRecord;
    Marker firstCell;
  };
  // A new block's place among its sheet's blocks, for the sheet's INDEX record.
  struct AddedIndexEntry {
    int place = 0;
    Marker dbCell;
  };

  std::unordered_map<int, Fate> fates;  // record read → what becomes of it
  int markers = 0;                      // how many markers were handed out
  // Rows added to blocks read: DBCELL record → the rows.
  std::unordered_map<int, std::vector<AddedRow>> rowsAddedToBlocks;
  // New blocks: their DBCELL's marker → their rows.
  std::unordered_map<int, std::vector<AddedRow>> newBlocks;
  // INDEX record → the new blocks' entries, and the last row + 1 it has to cover.
  std::unordered_map<int, std::vector<AddedIndexEntry>> indexEntries;
  std::unordered_map<int, int> indexRowEnd;

  biff::SharedStringLayout strings;  // SST and its CONTINUE records
  bool writeStrings = false;         // an SST is written (there was one, or new strings need one)
};

// The row a ROW or cell record is in.
inline int recordRow(const biff::Record& record) {
  return static_cast<int>(le16(record.data, 0));
}

}  // namespace office
