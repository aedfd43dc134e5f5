#pragma once
// Report text files: read as UTF-8 (a byte order mark wins), written as UTF-8 with a byte order
// mark and CR LF line ends, crash-safe, into folders created as needed.

#include <QByteArray>
#include <QString>
#include <optional>

namespace report {

// A template beyond this is not read.
inline constexpr qint64 kMaxTemplateBytes = qint64{256} << 20;

// The text with LF line ends; nullopt when the file cannot be read, with the reason in *reason.
// Only regular files are read (a FIFO or a device is refused at once).
std::optional<QString> readReportText(const QString& path, QString* reason = nullptr);

// The text of a template file's bytes, with LF line ends.
QString decodeReportText(QByteArray bytes);

// True when the file now holds the text; the old file stays whole on failure. The file itself is
// never a symbolic link followed: a path that is one (or that names no regular file) fails.
bool writeReportText(const QString& path, const QString& text);

}  // namespace report
