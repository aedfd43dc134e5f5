#pragma once
// Where a report may be written. A project may come from a stranger, and its report names (the
// folder property, the name contact) must not let it write where it likes: a report file always
// has its type's extension, an automatically named report stays out of hidden folders and never
// climbs with "..", and no report is written through a symbolic link or over something that is
// not a regular file.

#include <QString>
#include <QStringList>

namespace report {

// Whether the file name of `path` ends with an extension of the report type: ".txt" 0,
// ".doc"/".docx" 1, ".xls"/".xlsx" 2, ".dtu" 3 (case ignored).
bool hasOwnExtension(const QString& path, int reportType);

// `path` with the type's default extension appended when it has none (as the names of reports
// always had), and also when it has another one: "day" and "day.log" give "day.txt" and
// "day.log.txt".
QString withReportExtension(const QString& path, int reportType, const QString& templatePath);

// The folders whose own path may hold hidden components: STENDOR_HOME and the folder of the
// project that was opened.
QStringList ownFolders();

// Why a report may not go into `folder` (an absolute path), "" when it may: a ".." component,
// or a hidden component (".x") outside the part of the path that is one of `own` — in the path
// as written and in the path its symbolic links lead to.
QString folderRefusal(const QString& folder, const QStringList& own);

// Why a report may not be written at `path`, "" when it may: not the type's extension, the
// final file a symbolic link or not a regular file, and with `autoNamed` the folder rules.
// A relative path counts from the current directory.
QString targetRefusal(const QString& path, int reportType, bool autoNamed, const QStringList& own);

}  // namespace report
