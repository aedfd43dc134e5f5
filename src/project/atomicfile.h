#pragma once
// Writing a file so that a crash or a failure never leaves it half-written: the bytes go to a
// temporary file in the target's folder, are flushed to disk, and then replace the target in one
// rename (the folder is synced too). On failure the old file stays as it was.

#include <QByteArray>
#include <QString>

namespace project {

bool writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace project
