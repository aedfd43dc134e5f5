#pragma once
// Writing a file so that a crash or a failure never leaves it half-written: the bytes go to a
// temporary file in the target's folder, are flushed to disk, and then replace the target in one
// rename; the folder that holds the renamed file is synced too. On failure the old file stays as
// it was and no temporary file is left behind.
//
// A path that is a symbolic link is followed to the file it names: the link stays a link and the
// file it points to gets the new bytes (a dangling link's target is created). Writers of files a
// stranger's project names refuse such a path instead (LinkAtTarget::Refuse).

#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {

// Why a write failed: the system's error number and its text ("Permission denied").
struct FileWriteFailure {
  int error = 0;
  QString reason;
};

// What a write does when the path itself is a symbolic link: follow it, or refuse the write
// (ELOOP), as it refuses a path that names something other than a regular file. The refusing
// write never writes through a link: the rename replaces the folder entry, not what it names.
enum class LinkAtTarget { Follow, Refuse };

// True when the file now holds exactly these bytes. A failure fills *failure when it is given.
bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         FileWriteFailure* failure = nullptr,
                         LinkAtTarget links = LinkAtTarget::Follow);

// Writes the temporary file of a replacement through its open descriptor (or by its path, while the
// descriptor stays open): 0, or the error that abandons the replacement.
using TemporaryFiller = std::function<int(int fd, const QString& temporaryPath)>;

// writeFileAtomically for contents that are not at hand as bytes (a copied program that is then
// changed in place): the target is replaced only when `fill` returns 0, and only once the
// temporary file is on disk.
bool replaceFileAtomically(const QString& path, const TemporaryFiller& fill,
                           FileWriteFailure* failure = nullptr,
                           LinkAtTarget links = LinkAtTarget::Follow);

// The file a write to path replaces: path with the symbolic links at its end followed, relative
// links from the folder that holds them. Empty after more than 40 links (a loop).
QString resolvedWriteTarget(const QString& path);

}  // namespace platform
