#pragma once
// The folder of the project file last opened. A project's own files (templates, reports) live
// there, so what the project names inside it counts as the project's own, like STENDOR_HOME.

#include <QString>

namespace platform {

// "" until a project was opened; without a trailing "/".
QString projectFolder();
// Set by the loader from the file it reads.
void setProjectFolder(const QString& folder);

}  // namespace platform
