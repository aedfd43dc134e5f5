#pragma once
// The project a command-line mode works on: opened so that a failure is seen by the caller and
// said on stderr, and converted only when it was read.

#include <QString>

namespace project {
class ProjectHost;
}

namespace app {

// Makes the file the current project and opens it. Returns whether it was read; when not, prints
// "stendor: <path>: <reason>" to stderr, a file that would not load before anything is loaded.
bool openCommandLineProject(project::ProjectHost& host, const QString& path);

// True when the file is a readable regular file; when not, prints "stendor: <path>: <reason>".
bool commandLineFileReadable(const QString& path);

// True when the file would load as a project (project::isReadableProjectFile); when not, prints
// "<program>: <path>: <reason>". Every headless mode refuses its file through this.
bool commandLineProjectReadable(const QString& path, const char* program = "stendor");

// --convert IN OUT: saves OUT only when IN was read, so that a missing or broken input never
// replaces OUT with an empty project. Returns the exit status (0 when OUT was written, else 1).
int convertProject(project::ProjectHost& host, const QString& in, const QString& out);

}  // namespace app
