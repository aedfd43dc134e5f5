#pragma once
// Reading a file someone else supplied (a template, a workbook): only a regular file, opened
// without waiting (a FIFO would block the open until a writer came), and only up to a limit, so
// neither a FIFO nor a device such as /dev/zero can hang the program or fill its memory.

#include <QByteArray>
#include <QString>

namespace platform {

// The whole file when it is a regular file of at most `limit` bytes. Otherwise false with a
// one-line reason (in Russian, for the journal) and `bytes` empty.
bool readRegularFile(const QString& path, qint64 limit, QByteArray& bytes,
                     QString* reason = nullptr);

// Whether `path` names a regular file (a symbolic link counts by what it names).
bool isRegularFile(const QString& path);

}  // namespace platform
