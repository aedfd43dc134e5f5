#pragma once
// Report text files: read as UTF-8 (a byte order mark wins), written as UTF-8 with a byte order
// mark and CR LF line ends, crash-safe, into folders created as needed.

#include <QString>
#include <optional>

namespace report {

// The text with LF line ends; nullopt when the file cannot be read.
std::optional<QString> readReportText(const QString& path);

// True when the file now holds the text; the old file stays whole on failure.
bool writeReportText(const QString& path, const QString& text);

}  // namespace report
