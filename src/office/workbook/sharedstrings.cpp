/*
 * Turns the blocks of a shared string table into strings and lays such a table out again as
 * records. Reading goes through one BlockReader, which carries its place from block to block, so
 * the fields of a string must be taken in their stored order. Laying out notes where each bucket's
 * first string lands, and extSstData turns those notes into stream positions once the caller knows
 * where the records start. The two single-string functions stand apart from this and work on one
 * byte array.
 */
#include "office/workbook/sharedstrings.h"

#include "office/workbook/littleendian.h"

namespace office::biff {

namespace {

constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kExtString = 0x04;
constexpr std::uint8_t kRichString = 0x08;

// Reads through the SST's blocks as one sequence; only characters treat a block's end specially.
class BlockReader {
 public:
  // Keeps a reference, so the blocks must outlive the reader.
  explicit BlockReader(const std::vector<QByteArray>& blocks) : blocks_(blocks) {}
  // Steps over used-up and empty blocks, so a field that starts at a block's end is read from the
  // next block's first byte.
  bool atEnd() {
    while (block_ < blocks_.size() && at_ >= blocks_[block_].size()) next();
    return block_ >= blocks_.size();
  }
  qsizetype leftInBlock() const { return blocks_[block_].size() - at_; }
  // Joins a field that is split between blocks. Zero bytes succeed with an empty result; on false,
  // out holds what was there.
  bool bytes(qsizetype n, QByteArray* out) {
    out->clear();
    while (n > 0) {
      if (atEnd()) return false;
      const qsizetype take = std::min(n, leftInBlock());
      out->append(blocks_[block_].constData() + at_, take);
      at_ += take;
      n -= take;
    }
    return true;
  }
  bool chars(int count, bool wide, QString* text) {
    while (count > 0) {
      // atEnd is not used here: it would step into the next block without taking the flags byte
      // found there.
      if (block_ >= blocks_.size()) return false;
      if (at_ >= blocks_[block_].size()) {
        // Characters cut by a block's end go on after a fresh flags byte.
        next();
        if (block_ >= blocks_.size() || blocks_[block_].isEmpty()) return false;
        // The width may change in the middle of a string; count goes on from where it was.
        wide = (static_cast<std::uint8_t>(blocks_[block_][0]) & kHighByte) != 0;
        at_ = 1;
        continue;
      }
      const int width = wide ? 2 : 1;
      // Whole characters only: with 10 wide characters to go and 7 bytes left, 3 are taken, and
      // the odd byte then makes the next round fail.
      const qsizetype fit = std::min<qsizetype>(count, leftInBlock() / width);
      if (fit == 0) return false;  // half a character at a block's end
      const QByteArray& b = blocks_[block_];
      for (qsizetype i = 0; i < fit; ++i)
        text->append(wide ? QChar(le16(b, at_ + 2 * i))
                          : QChar(static_cast<std::uint8_t>(b[at_ + i])));
      at_ += fit * width;
      count -= static_cast<int>(fit);
    }
    return true;
  }

 private:
  void next() {
    ++block_;
    at_ = 0;
  }
  const std::vector<QByteArray>& blocks_;
  size_t block_ = 0;
  qsizetype at_ = 0;
};

}  // namespace

bool readUnicodeString(const QByteArray& data, qsizetype at, int lengthBytes, QString* text,
                       bool* wide) {
  // The extra byte is the flags byte between the count and the characters.
  if (at + lengthBytes + 1 > data.size()) return false;
  const int count = lengthBytes == 1 ? static_cast<std::uint8_t>(data[at]) : le16(data, at);
  const bool high = (static_cast<std::uint8_t>(data[at + lengthBytes]) & kHighByte) != 0;
  const qsizetype start = at + lengthBytes + 1;
  // Both bounds checks come before text is cleared, so a failed read leaves the caller's text as
  // it was.
  if (start + static_cast<qsizetype>(count) * (high ? 2 : 1) > data.size()) return false;
  text->clear();
  text->reserve(count);
  for (int i = 0; i < count; ++i)
    text->append(high ? QChar(le16(data, start + 2 * i))
                      : QChar(static_cast<std::uint8_t>(data[start + i])));
  if (wide) *wide = high;
  return true;
}

QByteArray wideUnicodeString(const QString& text) {
  QByteArray out;
  appendLe16(out, static_cast<std::uint16_t>(text.size()));
  out.append(static_cast<char>(kHighByte));
  for (QChar c : text) appendLe16(out, c.unicode());
  return out;
}

// On false the table keeps the strings read before the failure.
bool readSharedStrings(const std::vector<QByteArray>& blocks, SharedStringTable* table) {
  table->strings.clear();
  // The first block must hold both 4-byte counts whole.
  if (blocks.empty() || blocks[0].size() < 8) return false;
  table->totalReferences = le32(blocks[0], 0);
  const std::uint32_t unique = le32(blocks[0], 4);
  qsizetype available = 0;
  for (const QByteArray& b : blocks) available += b.size();
  // Every string takes at least three bytes: a count beyond that is a lie we do not allocate for.
  table->strings.reserve(std::min<qsizetype>(unique, available / 3));
  std::vector<QByteArray> rest = blocks;
  // Drops the two counts, so the reader starts at the first string.
  rest[0] = blocks[0].mid(8);
  BlockReader r(rest);
  for (std::uint32_t i = 0; i < unique; ++i) {
    QByteArray head;
    if (!r.bytes(3, &head)) return false;
    SharedString s;
    const int count = le16(head, 0);
    const auto flags = static_cast<std::uint8_t>(head[2]);
    s.wide = (flags & kHighByte) != 0;
    int runCount = 0;
    std::uint32_t extSize = 0;
    QByteArray field;
    // The run count and the extra size stand before the characters, but the runs and the extra
    // data they measure come after them.
    if (flags & kRichString) {
      if (!r.bytes(2, &field)) return false;
      runCount = le16(field, 0);
    }
    if (flags & kExtString) {
      if (!r.bytes(4, &field)) return false;
      extSize = le32(field, 0);
      // A size above that of all blocks together cannot be met, so it fails before anything is
      // copied.
      if (extSize > static_cast<std::uint32_t>(available)) return false;
    }
    // s.wide keeps the width of the string's first part, even if a later block switches to wide.
    if (!r.chars(count, s.wide, &s.text)) return false;
    if (!r.bytes(static_cast<qsizetype>(runCount) * 4, &s.runs)) return false;
    if (!r.bytes(extSize, &s.extra)) return false;
    table->strings.push_back(std::move(s));
  }
  return true;
}

SharedStringLayout layOutSharedStrings(const SharedStringTable& table) {
  SharedStringLayout layout;
  const auto n = static_cast<int>(table.strings.size());
  // Grows the buckets so that there are never more than 128: 1000 strings stay at 8 per bucket,
  // 2000 get 16 and so 125 buckets.
  layout.stringsPerBucket = std::max(8, (n + 127) / 128);
  QByteArray current;
  appendLe32(current, table.totalReferences);
  appendLe32(current, static_cast<std::uint32_t>(n));
  auto flush = [&]() {
    layout.records.push_back({layout.records.empty() ? kSst : kContinue, current});
    current.clear();
  };
  auto room = [&]() { return kMaxRecordData - current.size(); };
  for (int i = 0; i < n; ++i) {
    const SharedString& s = table.strings[static_cast<size_t>(i)];
    // Widened when a character needs it, as for new strings or ones that turned wide partway
    // through.
    bool wide = s.wide;
    for (QChar c : s.text)
      if (c.unicode() > 0xFF) wide = true;
    const int width = wide ? 2 : 1;
    const qsizetype headSize = 3 + (s.runs.isEmpty() ? 0 : 2) + (s.extra.isEmpty() ? 0 : 4);
    // Keeps the head in one record together with the first character, so no string starts with a
    // continuation.
    if (room() < headSize + (s.text.isEmpty() ? 0 : width)) flush();
    // Noted after the flush above, so it names the record the string really goes into;
    // records.size() is the index that record gets when flushed.
    if (i % layout.stringsPerBucket == 0)
      layout.bucketStarts.push_back(
          {static_cast<int>(layout.records.size()), static_cast<int>(current.size())});
    appendLe16(current, static_cast<std::uint16_t>(s.text.size()));
    current.append(static_cast<char>((wide ? kHighByte : 0) | (s.runs.isEmpty() ? 0 : kRichString) |
                                     (s.extra.isEmpty() ? 0 : kExtString)));
    if (!s.runs.isEmpty()) appendLe16(current, static_cast<std::uint16_t>(s.runs.size() / 4));
    if (!s.extra.isEmpty()) appendLe32(current, static_cast<std::uint32_t>(s.extra.size()));
    for (qsizetype c = 0; c < s.text.size(); ++c) {
      // A wide character is never cut in two; BlockReader::chars would refuse the half.
      if (room() < width) {
        flush();
        current.append(static_cast<char>(wide ? kHighByte : 0));
      }
      const std::uint16_t u = s.text[c].unicode();
      if (wide)
        appendLe16(current, u);
      else
        current.append(static_cast<char>(u));
    }
    for (qsizetype r = 0; r < s.runs.size(); r += 4) {
      // Runs stay whole, and unlike characters they go on in a new record without a flags byte.
      if (room() < 4) flush();
      current.append(s.runs.mid(r, 4));
    }
    for (qsizetype e = 0; e < s.extra.size();) {
      if (room() == 0) flush();
      const qsizetype take = std::min(room(), s.extra.size() - e);
      current.append(s.extra.mid(e, take));
      e += take;
    }
  }
  // Writes the last record; an empty table still gives an SST with its two counts.
  flush();
  return layout;
}

// Must match what extSstData writes, since the record's place is set aside before its contents are
// known.
qsizetype extSstSize(const SharedStringLayout& layout) {
  return 2 + 8 * static_cast<qsizetype>(layout.bucketStarts.size());
}

QByteArray extSstData(const SharedStringLayout& layout, const std::vector<std::uint32_t>& starts) {
  QByteArray out;
  appendLe16(out, static_cast<std::uint16_t>(layout.stringsPerBucket));
  for (const auto& [record, offset] : layout.bucketStarts) {
    const std::uint32_t recordStart = starts[static_cast<size_t>(record)];
    // The 4 skips the record's header. A string at offset 8 of a record that starts at 1000 gives
    // position 1012, and 12 as the offset within the record.
    appendLe32(out, recordStart + 4 + static_cast<std::uint32_t>(offset));
    appendLe16(out, static_cast<std::uint16_t>(4 + offset));
    appendLe16(out, 0);
  }
  return out;
}

}  // namespace office::biff
