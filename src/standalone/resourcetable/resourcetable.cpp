#include "standalone/resourcetable/resourcetable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cstring>

namespace standalone {

namespace {

constexpr char kMagic[8] = {'S', 'T', 'D', 'R', 'S', 'R', 'C', '1'};

using Trailer = std::array<unsigned char, kTrailerSize>;

void put(Trailer& t, int at, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) t[static_cast<size_t>(at + i)] = (value >> (8 * i)) & 0xFF;
}

std::uint64_t get(const Trailer& t, int at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | t[static_cast<size_t>(at + i)];
  return value;
}

Trailer makeTrailer(const ResourceSlot& slot) {
  Trailer t{};
  std::memcpy(t.data(), kMagic, sizeof kMagic);
  put(t, 8, kResourceType, 4);
  put(t, 12, kProjectResourceId, 4);
  put(t, 16, kNeutralLanguage, 4);
  put(t, 20, static_cast<std::uint64_t>(slot.offset), 8);
  put(t, 28, static_cast<std::uint64_t>(slot.length), 8);
  put(t, 36, slot.checksum, 4);
  return t;
}

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
};

bool readFully(int fd, char* data, std::int64_t size, std::int64_t at) {
  while (size > 0) {
    const ssize_t n = pread(fd, data, static_cast<size_t>(size), at);
    if (n <= 0) return false;
    data += n, size -= n, at += n;
  }
  return true;
}

bool writeFully(int fd, const char* data, std::int64_t size, std::int64_t at) {
  while (size > 0) {
    const ssize_t n = pwrite(fd, data, static_cast<size_t>(size), at);
    if (n <= 0) return false;
    data += n, size -= n, at += n;
  }
  return true;
}

// The table at the end of an open file; false when there is no valid one.
bool readSlot(int fd, ResourceSlot& slot) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kTrailerSize) return false;
  const std::int64_t trailerAt = st.st_size - kTrailerSize;
  Trailer t{};
  if (!readFully(fd, reinterpret_cast<char*>(t.data()), kTrailerSize, trailerAt)) return false;
  if (std::memcmp(t.data(), kMagic, sizeof kMagic) != 0 || get(t, 8, 4) != kResourceType ||
      get(t, 12, 4) != kProjectResourceId || get(t, 16, 4) != kNeutralLanguage)
    return false;
  const std::uint64_t offset = get(t, 20, 8), length = get(t, 28, 8);
  // Both come from the file: compared without arithmetic that could wrap.
  if (offset > static_cast<std::uint64_t>(trailerAt) ||
      length != static_cast<std::uint64_t>(trailerAt) - offset)
    return false;
  slot.offset = static_cast<std::int64_t>(offset);
  slot.length = static_cast<std::int64_t>(length);
  slot.checksum = static_cast<std::uint32_t>(get(t, 36, 4));
  return true;
}

}  // namespace

std::uint32_t resourceChecksum(const QByteArray& bytes) {
  std::uint32_t h = 2166136261u;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

LookupStatus findProjectResource(const QString& path, ResourceSlot& slot) {
  const FileDescriptor file{open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return LookupStatus::CannotOpen;
  return readSlot(file.fd, slot) ? LookupStatus::Found : LookupStatus::NotFound;
}

LookupStatus loadProjectResource(const QString& path, std::int64_t limit, QByteArray& bytes) {
  bytes.clear();
  const FileDescriptor file{open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return LookupStatus::CannotOpen;
  ResourceSlot slot;
  if (!readSlot(file.fd, slot)) return LookupStatus::NotFound;
  if (slot.length > limit) return LookupStatus::CannotLock;
  QByteArray data(static_cast<qsizetype>(slot.length), Qt::Uninitialized);
  if (!readFully(file.fd, data.data(), slot.length, slot.offset)) return LookupStatus::CannotLoad;
  if (resourceChecksum(data) != slot.checksum) return LookupStatus::NotFound;
  bytes = std::move(data);
  return LookupStatus::Found;
}

ReplaceStatus replaceProjectResource(const QString& path, const QByteArray& bytes) {
  const FileDescriptor file{open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)};
  if (file.fd < 0) return ReplaceStatus::CannotBegin;
  ResourceSlot slot;
  if (!readSlot(file.fd, slot)) {
    struct stat st {};
    if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReplaceStatus::CannotBegin;
    slot.offset = st.st_size;
  }
  slot.length = bytes.size();
  slot.checksum = resourceChecksum(bytes);
  const Trailer trailer = makeTrailer(slot);
  if (!writeFully(file.fd, bytes.constData(), slot.length, slot.offset) ||
      !writeFully(file.fd, reinterpret_cast<const char*>(trailer.data()), kTrailerSize,
                  slot.offset + slot.length))
    return ReplaceStatus::CannotUpdate;
  // A shorter project than before leaves old bytes behind the new trailer: cut them off.
  if (ftruncate(file.fd, slot.offset + slot.length + kTrailerSize) != 0 || fsync(file.fd) != 0)
    return ReplaceStatus::CannotCommit;
  return ReplaceStatus::Replaced;
}

}  // namespace standalone
