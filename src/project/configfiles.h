#pragma once
// Configuration files of standalone runs: a standalone program saves its project into
// "<configuration folder><program><instance>.scfg" on close and prefers that file over its
// embedded project on the next start, as long as both name the same ProjectGUID.

#include <QString>

namespace project {

class ProjectHost;

// "%s%s%d.scfg" from the configuration folder, the program's base name (its file name, lower
// case, with every ".exe" removed) and the data server's instance number.
QString configurationFileName(const QString& configFolder, const QString& programPath,
                              int instance);

// What a project file's CompileParams say about its configuration file.
struct ConfigurationParams {
  bool readable = false;  // the file was read as XML
  bool saveConfigOnClose = false;
  QString projectGuid;  // as written
};
ConfigurationParams readConfigurationParams(const QString& projectFile);

// The file the standalone start opens, given the project extracted from the program and the
// configuration file: that file when the extracted project's SaveConfigOnClose is set, it exists
// and its ProjectGUID is the extracted project's; otherwise the extracted file. Empty (open
// nothing) when the configuration file exists but is not readable XML, or the chosen file does
// not exist. With SaveConfigOnClose off the configuration file is never read.
QString chooseStandaloneStartFile(const QString& extractedProjectFile,
                                  const QString& configurationFile);

// Close of a standalone run: with SaveConfigOnClose set, the project is written to its
// configuration file. False, touching nothing, outside standalone mode or with the flag off; also
// false when the write failed (journalled by the writer).
bool SaveConfigurationOnClose(ProjectHost& host, const QString& configurationFile);

// Close of a standalone run: the temporary copy of the embedded project is deleted (read-only or
// not); a configuration file (".scfg") survives. Returns whether a file was deleted.
bool removeStandaloneTemporaryFile(const QString& standaloneProjectFile);

}  // namespace project
