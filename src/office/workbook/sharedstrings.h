#pragma once
// BIFF8 strings: the unicode strings of single records (LABEL, BOUNDSHEET names) and the shared
// string table (SST), whose strings run on through CONTINUE records, with its EXTSST index.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "office/workbook/biffrecords.h"

namespace office::biff {

// A string with a 1-byte (lengthBytes 1) or 2-byte count at data[at]; false past the data's end.
bool readUnicodeString(const QByteArray& data, qsizetype at, int lengthBytes, QString* text,
                       bool* wide = nullptr);
QByteArray wideUnicodeString(const QString& text);  // 2-byte count, 16-bit characters

struct SharedString {
  QString text;
  bool wide = false;  // stored with 16-bit characters
  QByteArray runs;    // formatting runs, kept as read
  QByteArray extra;   // phonetic data, kept as read
};

struct SharedStringTable {
  std::uint32_t totalReferences = 0;
  std::vector<SharedString> strings;
};

// blocks: the data of the SST record and of the CONTINUE records after it.
bool readSharedStrings(const std::vector<QByteArray>& blocks, SharedStringTable* table);

struct SharedStringLayout {
  std::vector<Record> records;  // SST, then CONTINUE records
  int stringsPerBucket = 8;
  // Where each bucket's first string starts: record index and offset in that record's data.
  std::vector<std::pair<int, int>> bucketStarts;
};
SharedStringLayout layOutSharedStrings(const SharedStringTable& table);
// The EXTSST record's data for a layout whose records start at these stream positions.
QByteArray extSstData(const SharedStringLayout& layout, const std::vector<std::uint32_t>& starts);
// EXTSST's size depends only on the number of buckets.
qsizetype extSstSize(const SharedStringLayout& layout);

}  // namespace office::biff
