#pragma once
// The names a standalone program's files take from its project and from its own file.

#include <QString>

namespace standalone {

// The program built from a project: beside the project file, its file name in lower case with
// ".sdx" replaced by ".exe", and ".exe" appended when the name then has none. The folder keeps
// its case: on a case-sensitive file system a lower-cased folder would be another folder.
QString targetExecutablePath(const QString& projectPath);

// A program's base name: its file name in lower case with every ".exe" removed. It names the
// extracted project, the configuration file and the single-instance lock.
QString executableBaseName(const QString& executablePath);

// The name the embedded project is extracted under: the base name and ".tmp".
QString extractedProjectName(const QString& executablePath);

}  // namespace standalone
