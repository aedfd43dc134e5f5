/*
 * Splits a stream into records and joins a record back into the same bytes.
 */
#include "office/workbook/biffrecords.h"

#include "office/workbook/littleendian.h"

namespace office::biff {

bool parseRecords(const QByteArray& stream, std::vector<Record>* records, QByteArray* tail) {
  records->clear();
  qsizetype at = 0;
  while (stream.size() - at >= 4) {
    const std::uint16_t type = le16(stream, at);
    const std::uint16_t length = le16(stream, at + 2);
    // On false, *records holds what came before the broken record and *tail is untouched.
    if (at + 4 + length > stream.size()) return false;
    records->push_back({type, stream.mid(at + 4, length)});
    at += 4 + length;
  }
  *tail = stream.mid(at);
  return true;
}

void appendRecord(QByteArray& out, const Record& record) {
  appendLe16(out, record.type);
  // The length field has 16 bits, so longer data must be split beforehand.
  appendLe16(out, static_cast<std::uint16_t>(record.data.size()));
  out.append(record.data);
}

}  // namespace office::biff
