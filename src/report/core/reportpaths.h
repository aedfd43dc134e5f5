#pragma once
// Where templates and reports are: names from projects made on other systems use "\" and are
// read in "/" form; relative names are taken from the process's current directory.

#include <QString>

namespace report {

// The template's absolute path: "" stays ""; an absolute path (starting with "/") stays; leading
// "../" parts climb from `currentDir` (never above "/"); the rest is appended to it.
QString resolveTemplatePath(const QString& name, const QString& currentDir);

// The report path for a name from the name contact: "" when the name fails the file test, or
// when it has a folder part ("/", "\" or "..": a name from a partner cannot leave the folder);
// the latter is a refusal, and *refusal says why. A name beginning with "." counts as "".
// `folder` absolute, or relative to `currentDir`.
QString autoReportPath(QString name, const QString& folder, const QString& currentDir,
                       QString* refusal = nullptr);

// `path` with `extension` appended when its file name has no "." at all.
QString withDefaultExtension(const QString& path, const QString& extension);

// The first free "<base>(n).<ext>" for n = 2, 3, … ("day.txt" gives "day(2).txt").
QString numberedName(const QString& path);

// The default extension of a report type: ".txt" 0, ".doc"/".docx" 1, ".xls"/".xlsx" 2, ".dtu"
// 3 (the Office forms by what the template's path contains).
QString defaultExtension(int reportType, const QString& templatePath);

}  // namespace report
