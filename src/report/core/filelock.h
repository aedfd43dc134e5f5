#pragma once
// Whether another program has a file open for itself: on this system, an advisory (fcntl) lock
// another process holds on it, as LibreOffice and other editors take on the documents they
// have open.

#include <QString>

namespace report {

// True when a lock held through another open of the file would keep this process from
// writing it. A file that does not exist or cannot be opened is not locked.
bool lockedByAnotherProgram(const QString& path);

}  // namespace report
