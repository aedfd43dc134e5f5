#pragma once
// The resource table a program file carries at its very end: the project bytes, then a fixed
// trailer (little-endian):
//
//   offset  size  field
//   0       8     magic "STDRSRC1"
//   8       4     resource type, 10 (RT_RCDATA)
//   12      4     resource id, 358
//   16      4     language, 0 (neutral)
//   20      8     offset of the bytes from the start of the file
//   28      8     length of the bytes
//   36      4     FNV-1a checksum of the bytes
//
// The ELF loader ignores what follows the sections, so the program runs unchanged. A table is
// valid only when every field matches and the bytes end exactly where the trailer starts; the
// main program carries an empty one, so building a standalone program always replaces a table.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace standalone {

inline constexpr std::uint32_t kResourceType = 10;  // RT_RCDATA
inline constexpr std::uint32_t kProjectResourceId = 358;
inline constexpr std::uint32_t kNeutralLanguage = 0;
inline constexpr std::int64_t kTrailerSize = 40;

// Why a lookup or a load gave no bytes.
enum class LookupStatus {
  Found,
  CannotOpen,  // the file cannot be opened for reading
  NotFound,    // no valid table at the end (none, truncated or corrupted)
  CannotLoad,  // reading the bytes failed
  CannotLock,  // the bytes are larger than a project may be
};

enum class ReplaceStatus {
  Replaced,
  CannotBegin,   // the file cannot be opened for writing
  CannotUpdate,  // writing the bytes or the trailer failed
  CannotCommit,  // cutting the file to its new end or flushing it failed
};

struct ResourceSlot {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::uint32_t checksum = 0;
};

// Reads the trailer at the end of the file; the checksum is checked by loadProjectResource.
LookupStatus findProjectResource(const QString& path, ResourceSlot& slot);

// The project bytes of the file's table, checked against the checksum (a mismatch is NotFound).
// `limit` bounds what is read, so a forged length cannot exhaust memory.
LookupStatus loadProjectResource(const QString& path, std::int64_t limit, QByteArray& bytes);

// Replaces the table's bytes, or appends a table when the file has none: a file never carries
// two. What precedes the table is left as it was.
ReplaceStatus replaceProjectResource(const QString& path, const QByteArray& bytes);

std::uint32_t resourceChecksum(const QByteArray& bytes);

}  // namespace standalone
