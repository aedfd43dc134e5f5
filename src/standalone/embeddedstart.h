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
  QString executablePath;  // the program's file, as written on disk
  QString baseName;        // see executableBaseName
  QString extractedPath;   // the extracted project; empty when extraction failed
  project::CompileParams params;
  // The failures met on the way, shown once there is an application to show them.
  QStringList messages;
};

// Looks for the project in the program file and, when there is one, extracts it beside the
// other temporary files (mode 0600: only the user reads it) and reads its CompileParams.
EmbeddedStart detectEmbeddedProject(const QString& executablePath);

// The process-wide start, set once by main before anything reads it.
const EmbeddedStart& embeddedStart();
void setEmbeddedStart(EmbeddedStart start);

}  // namespace standalone
