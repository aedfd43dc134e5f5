#pragma once
// Reading a project file into memory: only regular files, and only up to a size limit, so a FIFO,
// a device or a runaway file can neither block the program nor exhaust its memory.

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace project {

// The limit when the profile does not set one (entry "MaxProjectFileMiB" of the settings).
inline constexpr std::int64_t kDefaultProjectFileLimit = std::int64_t{1} << 30;

// The largest project file the loader reads, in bytes.
std::int64_t projectFileLimit();

// Reads the whole file. On failure returns false with a one-line reason (in Russian, for the
// journal) and leaves `bytes` empty.
bool readProjectFile(const QString& path, std::int64_t limit, QByteArray& bytes, QString& reason);

}  // namespace project
