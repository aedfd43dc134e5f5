#pragma once
// The record stream of a BIFF8 Workbook stream: type, length, data, in file order. The records
// are kept as read so that a save writes back everything it did not change.

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace office::biff {

enum RecordType : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kMulBlank = 0x00BE,
  kRString = 0x00D6,
  kDbCell = 0x00D7,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kExtSst = 0x00FF,
  kDimensions = 0x0200,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRow = 0x0208,
  kIndex = 0x020B,
  kArray = 0x0221,
  kRk = 0x027E,
  kTable = 0x0236,
  kSharedFormula = 0x04BC,
  kBof = 0x0809,
};

// The largest data part of one record; longer contents continue in CONTINUE records.
constexpr int kMaxRecordData = 8224;

struct Record {
  std::uint16_t type = 0;
  QByteArray data;
};

// False on a record whose length runs past the stream's end. Fewer than four bytes left at the
// end (padding some writers leave) go to *tail.
bool parseRecords(const QByteArray& stream, std::vector<Record>* records, QByteArray* tail);
void appendRecord(QByteArray& out, const Record& record);

}  // namespace office::biff
