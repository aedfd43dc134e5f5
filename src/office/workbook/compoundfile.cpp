/*
 * Reads a compound file, the container of .xls workbooks, into directory entries with their stream
 * bytes, and lays those entries out as a new file. read() goes from the header to the FAT, the
 * directory, the mini stream and last the streams, since each step needs the tables before it.
 * write() does not reuse old sector positions: it places the streams anew and patches start and
 * size into copies of the raw entries, leaving their other bytes as read. It needs a root in
 * entries_[0], so it belongs after a successful read().
 */
#include "office/workbook/compoundfile.h"

#include <QSet>
#include <algorithm>

#include "office/workbook/littleendian.h"

namespace office {

namespace {

// These markers are larger than any table a file within the size limit can have, so followChain's
// range check rejects them without special cases; only kEndOfChain ends a chain properly.
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr int kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr int kEntrySize = 128;
// Workbooks of report templates are small; this bounds what a hostile header can make us hold.
constexpr qsizetype kMaxFileSize = qsizetype(512) * 1024 * 1024;
const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Follows a chain through a FAT; false when it leaves the table or loops.
bool followChain(const std::vector<std::uint32_t>& fat, std::uint32_t start,
                 std::vector<std::uint32_t>* chain) {
  // With fat = {2, end, 1} and start 0 the chain is 0, 2, 1. A chain as long as the table that
  // still goes on must have visited a sector twice. A start of kEndOfChain gives an empty chain
  // and true, so callers that need data check the length themselves.
  chain->clear();
  std::uint32_t s = start;
  while (s != kEndOfChain) {
    if (s >= fat.size() || chain->size() >= fat.size()) return false;
    chain->push_back(s);
    s = fat[s];
  }
  return true;
}

QByteArray gather(const QByteArray& source, const std::vector<std::uint32_t>& chain, qsizetype unit,
                  qsizetype base, qsizetype size) {
  // base is where unit 0 begins: one sector into the file, because the header fills the first, but
  // 0 in the mini stream. With 512-byte sectors, chain {3, 5} and size 700 give 512 bytes from
  // offset 2048 and 188 from 3072. A chain too short for size yields fewer bytes.
  QByteArray out;
  out.reserve(std::min<qsizetype>(size, static_cast<qsizetype>(chain.size()) * unit));
  for (std::uint32_t s : chain) {
    if (out.size() >= size) break;
    const qsizetype at = base + static_cast<qsizetype>(s) * unit;
    const qsizetype n = std::min(unit, size - out.size());
    if (at + n > source.size()) {
      // A short last sector: the file ended early; what exists is kept, the rest is zeros.
      const qsizetype have = std::max<qsizetype>(0, source.size() - at);
      out.append(source.mid(at, have));
      out.append(QByteArray(n - have, '\0'));
    } else {
      out.append(source.constData() + at, n);
    }
  }
  return out;
}

}  // namespace

bool CompoundFile::read(const QByteArray& file, QString* error) {
  auto fail = [error](const char* why) {
    if (error) *error = QString::fromLatin1(why);
    return false;
  };
  // On failure the entries may be partly filled, so they count only after true.
  entries_.clear();
  if (file.size() < 512 || !file.startsWith(QByteArray(kSignature, 8)))
    return fail("not a compound file");
  if (file.size() > kMaxFileSize) return fail("file too large");
  const int major = le16(file, 26);
  sectorShift_ = le16(file, 30);
  if (!((major == 3 && sectorShift_ == 9) || (major == 4 && sectorShift_ == 12)))
    return fail("unsupported sector size");
  if (le16(file, 32) != 6) return fail("unsupported mini sector size");
  headerClsid_ = file.mid(8, 16);
  const qsizetype ss = qsizetype(1) << sectorShift_;
  // A partial last sector counts: 1100 bytes with 512-byte sectors leave 588 after the header,
  // which makes 2.
  const qsizetype sectorCount = (file.size() - ss + ss - 1) / ss;
  if (sectorCount <= 0) return fail("no sectors");
  const std::uint32_t fatSectorCount = le32(file, 44);
  const std::uint32_t firstDir = le32(file, 48);
  const std::uint32_t firstMiniFat = le32(file, 60);
  const std::uint32_t miniFatCount = le32(file, 64);
  std::uint32_t difatNext = le32(file, 68);
  const std::uint32_t difatCount = le32(file, 72);
  if (fatSectorCount > static_cast<std::uint32_t>(sectorCount)) return fail("bad FAT size");

  // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
  std::vector<std::uint32_t> fatSectors;
  for (int i = 0; i < 109 && fatSectors.size() < fatSectorCount; ++i)
    fatSectors.push_back(le32(file, 76 + i * 4));
  QSet<std::uint32_t> seenDifat;
  for (std::uint32_t d = 0; d < difatCount && fatSectors.size() < fatSectorCount; ++d) {
    if (difatNext >= static_cast<std::uint32_t>(sectorCount) || seenDifat.contains(difatNext))
      return fail("bad DIFAT chain");
    seenDifat.insert(difatNext);
    const qsizetype at = (static_cast<qsizetype>(difatNext) + 1) * ss;
    const QByteArray sector = gather(file, {0}, ss, at, ss);
    const int perSector = static_cast<int>(ss / 4) - 1;
    for (int i = 0; i < perSector && fatSectors.size() < fatSectorCount; ++i)
      fatSectors.push_back(le32(sector, i * 4));
    difatNext = le32(sector, perSector * 4);
  }
  if (fatSectors.size() < fatSectorCount) return fail("FAT sectors missing");
  std::vector<std::uint32_t> fat;
  fat.reserve(fatSectors.size() * static_cast<size_t>(ss / 4));
  for (std::uint32_t s : fatSectors) {
    if (s >= static_cast<std::uint32_t>(sectorCount)) return fail("FAT sector outside the file");
    const QByteArray sector = gather(file, {s}, ss, ss, ss);
    for (qsizetype i = 0; i < ss; i += 4) fat.push_back(le32(sector, i));
  }
  // Entries past the file's end are never valid sector numbers.
  if (fat.size() > static_cast<size_t>(sectorCount)) fat.resize(static_cast<size_t>(sectorCount));

  std::vector<std::uint32_t> chain;
  if (!followChain(fat, firstDir, &chain) || chain.empty()) return fail("bad directory chain");
  const QByteArray dir = gather(file, chain, ss, ss, static_cast<qsizetype>(chain.size()) * ss);
  const qsizetype entryCount = dir.size() / kEntrySize;
  for (qsizetype i = 0; i < entryCount; ++i) {
    Entry e;
    // The whole entry is kept so that write() can return the fields not interpreted here.
    e.raw = dir.mid(i * kEntrySize, kEntrySize);
    e.type = static_cast<std::uint8_t>(e.raw[66]);
    // The length counts bytes with the closing zero: "Workbook" is stored as 18, and the loop
    // stops after 8 characters.
    const int nameBytes = std::min<int>(le16(e.raw, 64), 64);
    for (int c = 0; c + 1 < nameBytes - 1; c += 2) e.name.append(QChar(le16(e.raw, c)));
    entries_.push_back(std::move(e));
  }
  if (entries_.empty() || entries_[0].type != 5) return fail("no root entry");

  std::vector<std::uint32_t> miniFat;
  if (miniFatCount > 0 && firstMiniFat != kEndOfChain) {
    if (!followChain(fat, firstMiniFat, &chain)) return fail("bad mini FAT chain");
    const QByteArray bytes = gather(file, chain, ss, ss, static_cast<qsizetype>(chain.size()) * ss);
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) miniFat.push_back(le32(bytes, i));
  }
  const Entry& root = entries_[0];
  // The root entry's start and size describe the mini stream, the shared store of the small
  // streams.
  const std::uint32_t rootStart = le32(root.raw, 116);
  const qsizetype rootSize = le32(root.raw, 120);
  QByteArray miniStream;
  if (rootSize > 0) {
    if (!followChain(fat, rootStart, &chain) ||
        static_cast<qsizetype>(chain.size()) * ss < rootSize)
      return fail("bad mini stream");
    miniStream = gather(file, chain, ss, ss, rootSize);
  }

  for (size_t i = 1; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.type != 2) continue;
    const std::uint32_t start = le32(e.raw, 116);
    // The high half of the size is undefined in version 3 files.
    const qsizetype size = le32(e.raw, 120);
    // An empty stream has no chain to follow; skipping it also guarantees a non-empty chain for
    // max_element below.
    if (size == 0) continue;
    if (size < static_cast<qsizetype>(kMiniStreamCutoff)) {
      if (!followChain(miniFat, start, &chain) ||
          static_cast<qsizetype>(chain.size()) * kMiniSectorSize < size)
        return fail("bad small stream chain");
      // Checked here because gather() would fill a missing part with zeros without complaint.
      if ((static_cast<qsizetype>(*std::max_element(chain.begin(), chain.end())) + 1) *
              kMiniSectorSize >
          miniStream.size())
        return fail("small stream outside the mini stream");
      e.data = gather(miniStream, chain, kMiniSectorSize, 0, size);
    } else {
      if (!followChain(fat, start, &chain) || static_cast<qsizetype>(chain.size()) * ss < size)
        return fail("bad stream chain");
      e.data = gather(file, chain, ss, ss, size);
    }
  }
  return true;
}

int CompoundFile::findRootStream(const QString& name) const {
  // The root's children form a tree through the left, right and child links.
  if (entries_.empty()) return -1;
  // Only sibling links are followed from the root's first child, so streams inside nested storages
  // are not found. Both sides are visited, which makes the search independent of how the tree is
  // sorted.
  std::vector<std::uint32_t> pending{le32(entries_[0].raw, 76)};
  QSet<std::uint32_t> seen;
  while (!pending.empty()) {
    const std::uint32_t id = pending.back();
    pending.pop_back();
    // kNoStream falls out by the range check; the set stops links that form a circle.
    if (id >= entries_.size() || seen.contains(id)) continue;
    seen.insert(id);
    const Entry& e = entries_[id];
    if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(id);
    pending.push_back(le32(e.raw, 68));
    pending.push_back(le32(e.raw, 72));
  }
  return -1;
}

QByteArray CompoundFile::write() const {
  const qsizetype ss = qsizetype(1) << sectorShift_;
  const qsizetype perSector = ss / 4;
  std::vector<QByteArray> raws;
  raws.reserve(entries_.size());
  for (const Entry& e : entries_) raws.push_back(e.raw);

  // Small streams go into the mini stream, the others into sectors of their own.
  QByteArray miniStream;
  std::vector<std::uint32_t> miniFat;
  QByteArray body;  // the sectors after the header, in order
  std::vector<std::uint32_t> fat;
  // Appends bytes as whole sectors and returns the first one's number, which is right only while
  // fat and body grow together. With 4 sectors placed, 1100 bytes take 3 more: the FAT gets 5, 6,
  // end, and 436 zeros pad the body. Empty input places nothing and returns kEndOfChain.
  auto placeChain = [&](const QByteArray& bytes) {
    const auto first = static_cast<std::uint32_t>(fat.size());
    const qsizetype n = (bytes.size() + ss - 1) / ss;
    for (qsizetype i = 0; i < n; ++i)
      fat.push_back(i + 1 < n ? first + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
    body.append(bytes);
    body.append(QByteArray(n * ss - bytes.size(), '\0'));
    return n > 0 ? first : kEndOfChain;
  };
  for (size_t i = 1; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    QByteArray& raw = raws[i];
    if (e.type != 2) continue;
    const auto size = static_cast<std::uint32_t>(e.data.size());
    std::uint32_t start = kEndOfChain;
    // Must match the cutoff in read(): 4095 bytes go to the mini stream, 4096 to sectors of their
    // own. 100 bytes take 2 mini sectors with 28 zeros of padding.
    if (size > 0 && size < kMiniStreamCutoff) {
      start = static_cast<std::uint32_t>(miniFat.size());
      const qsizetype n = (size + kMiniSectorSize - 1) / kMiniSectorSize;
      for (qsizetype k = 0; k < n; ++k)
        miniFat.push_back(k + 1 < n ? start + static_cast<std::uint32_t>(k) + 1 : kEndOfChain);
      miniStream.append(e.data);
      miniStream.append(QByteArray(n * kMiniSectorSize - size, '\0'));
    } else if (size > 0) {
      start = placeChain(e.data);
    }
    putLe32(raw, 116, start);
    putLe32(raw, 120, size);
    putLe32(raw, 124, 0);
  }
  // The mini stream can be placed only now that the small streams are all in it, and the root must
  // be patched before the directory is built from raws.
  putLe32(raws[0], 116, miniStream.isEmpty() ? kEndOfChain : placeChain(miniStream));
  putLe32(raws[0], 120, static_cast<std::uint32_t>(miniStream.size()));
  putLe32(raws[0], 124, 0);
  QByteArray miniFatBytes;
  for (std::uint32_t v : miniFat) appendLe32(miniFatBytes, v);
  const std::uint32_t miniFatStart = miniFat.empty() ? kEndOfChain : placeChain(miniFatBytes);
  const auto miniFatSectors = static_cast<std::uint32_t>((miniFatBytes.size() + ss - 1) / ss);

  QByteArray dirBytes;
  for (const QByteArray& raw : raws) dirBytes.append(raw);
  // Unused entries fill the last directory sector: with 512-byte sectors, 5 entries are 640 bytes,
  // so 3 more bring it to 1024.
  QByteArray unused(kEntrySize, '\0');
  putLe32(unused, 68, kNoStream);
  putLe32(unused, 72, kNoStream);
  putLe32(unused, 76, kNoStream);
  while (dirBytes.size() % ss != 0) dirBytes.append(unused);
  const std::uint32_t dirStart = placeChain(dirBytes);
  const auto dirSectors = static_cast<std::uint32_t>(dirBytes.size() / ss);

  // The FAT covers itself and the DIFAT sectors: grow both until they fit.
  const auto dataSectors = static_cast<qsizetype>(fat.size());
  // Each added table sector needs a FAT entry itself. With 128 entries per sector and 128 data
  // sectors, the first pass asks for 1 FAT sector, the next counts 129 sectors and asks for 2, and
  // 130 still fit, so it stops. The counts never shrink from pass to pass. DIFAT sectors appear
  // once the FAT needs more than the header's 109 slots.
  qsizetype fatCount = 0;
  qsizetype difatCount = 0;
  for (;;) {
    const qsizetype total = dataSectors + fatCount + difatCount;
    const qsizetype needFat = (total + perSector - 1) / perSector;
    const qsizetype needDifat =
        needFat > 109 ? (needFat - 109 + perSector - 2) / (perSector - 1) : 0;
    if (needFat == fatCount && needDifat == difatCount) break;
    fatCount = needFat;
    difatCount = needDifat;
  }
  const auto fatStart = static_cast<std::uint32_t>(dataSectors);
  const auto difatStart = static_cast<std::uint32_t>(dataSectors + fatCount);
  // The table sectors follow the data in this order, FAT first, then DIFAT; fatStart and
  // difatStart rely on it. Filling up with kFree makes the table end on a sector boundary.
  for (qsizetype i = 0; i < fatCount; ++i) fat.push_back(kFatSector);
  for (qsizetype i = 0; i < difatCount; ++i) fat.push_back(kDifatSector);
  fat.resize(static_cast<size_t>(fatCount * perSector), kFree);
  for (std::uint32_t v : fat) appendLe32(body, v);

  std::vector<std::uint32_t> fatIds;
  for (qsizetype i = 0; i < fatCount; ++i)
    fatIds.push_back(fatStart + static_cast<std::uint32_t>(i));
  for (qsizetype d = 0; d < difatCount; ++d) {
    QByteArray sector;
    for (qsizetype i = 0; i < perSector - 1; ++i) {
      // The first 109 numbers are in the header, so with 512-byte sectors DIFAT sector d continues
      // at 109 + 127 * d: the second one starts at 236.
      const qsizetype k = 109 + d * (perSector - 1) + i;
      appendLe32(sector, k < fatCount ? fatIds[static_cast<size_t>(k)] : kFree);
    }
    appendLe32(sector,
               d + 1 < difatCount ? difatStart + static_cast<std::uint32_t>(d) + 1 : kEndOfChain);
    body.append(sector);
  }

  // The header takes a whole sector, which puts body sector n at offset (n + 1) * ss, as read()
  // expects.
  QByteArray header(static_cast<qsizetype>(ss), '\0');
  header.replace(0, 8, QByteArray(kSignature, 8));
  header.replace(8, 16, headerClsid_.leftJustified(16, '\0', true));
  putLe16(header, 24, 0x3E);
  putLe16(header, 26, sectorShift_ == 9 ? 3 : 4);
  putLe16(header, 28, 0xFFFE);
  putLe16(header, 30, static_cast<std::uint16_t>(sectorShift_));
  putLe16(header, 32, 6);
  putLe32(header, 40, sectorShift_ == 9 ? 0 : dirSectors);
  putLe32(header, 44, static_cast<std::uint32_t>(fatCount));
  putLe32(header, 48, dirStart);
  putLe32(header, 56, kMiniStreamCutoff);
  putLe32(header, 60, miniFatStart);
  putLe32(header, 64, miniFatSectors);
  putLe32(header, 68, difatCount > 0 ? difatStart : kEndOfChain);
  putLe32(header, 72, static_cast<std::uint32_t>(difatCount));
  for (int i = 0; i < 109; ++i)
    putLe32(header, 76 + i * 4, i < fatCount ? fatIds[static_cast<size_t>(i)] : kFree);
  return header + body;
}

}  // namespace office
