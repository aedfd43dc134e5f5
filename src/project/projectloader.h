#pragma once
// Opening project files: OpenProject decides whether a file is opened, LoadProject appends its
// pages, components and links to the current project.

#include <QString>
#include <cstdint>

namespace project {

class ProjectHost;

inline constexpr std::uint32_t kJournalErrorCode = 0xC0020008;

struct OpenOutcome {
  bool accepted = false;  // the name is a project file's (isProjectFileName)
  bool loaded = false;    // the file was read and its content appended
  QString reason;         // why not, when either is false
};

// Whether OpenProject accepts the path: the file's name (not its folder) contains ".sdx", ".tmp"
// or ".scfg", case-sensitive, so "plan.sdx.bak" is one and "dir.sdx/../../dev/zero" is not.
bool isProjectFileName(const QString& path);

// Whether the file would load: an accepted name, a regular file within the size limit that parses
// as XML with the root element Project. `reason` says why not. Touches no model, journal or
// message box, so a command-line mode can refuse a file with one line.
bool isReadableProjectFile(const QString& path, QString& reason);

// Opens a file with an accepted name into the current project; an empty project (one page, no
// records) is discarded first. `standaloneStart` skips the project pane refill.
OpenOutcome OpenProjectFile(ProjectHost& host, const QString& path, bool standaloneStart = false);
// The same, returning whether the path was accepted.
bool OpenProject(ProjectHost& host, const QString& path, bool standaloneStart = false);

// Never clears the model; failures are reported through the host's journal and message boxes.
// Returns whether the file could be read as XML; `reason` then says why not.
bool LoadProject(ProjectHost& host, const QString& path, QString* reason = nullptr);

}  // namespace project
