#pragma once
// The start of a program that carries a project: decided from the program's own file before the
// application object exists, and fixed for the life of the process.

#include <QString>
#include <QStringList>

#include "project/projectstate.h"

namespace standalone {

// A table of fewer bytes than this is no project: the program starts as the editor.
inline constexpr qsizetype kMinimumEmbeddedProject = 16;

struct EmbeddedStart {
  bool standalone = false;
  QString executablePath;   // the program's file, as written on disk
  QString baseName;         // see executableBaseName
  QString extractedPath;    // the extracted project; empty when extraction failed
  QString extractedFolder;  // the private folder holding it (0700), removed at exit
  project::CompileParams params;
  // The failures met on the way, shown once there is an application to show them.
  QStringList messages;
};

// Looks for the project in the program file and, when there is one, extracts it into a folder
// of its own below the temporary folder (made by mkdtemp, mode 0700; the file 0600) and reads its
// CompileParams. Nothing already in the temporary folder is opened, changed or removed, so a file
// or link planted under the project's name there neither stops the start nor gets written.
EmbeddedStart detectEmbeddedProject(const QString& executablePath);

// Removes the extracted project and its folder (a start that extracted nothing removes nothing).
void removeExtractedProject(const EmbeddedStart& start);

// Removes them also when the process ends by SIGTERM, SIGINT or SIGHUP (which then ends it as
// before), so a program stopped from outside leaves no folder behind either.
void removeExtractedProjectOnSignals(const EmbeddedStart& start);

// The process-wide start, set once by main before anything reads it.
const EmbeddedStart& embeddedStart();
void setEmbeddedStart(EmbeddedStart start);

}  // namespace standalone
