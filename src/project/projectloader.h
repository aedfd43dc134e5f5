#pragma once
// Opening project files: OpenProject decides whether a file is opened, LoadProject appends its
// pages, components and links to the current project.

#include <QString>
#include <cstdint>

namespace project {

class ProjectHost;

inline constexpr std::uint32_t kJournalErrorCode = 0xC0020008;

struct OpenOutcome {
  bool accepted = false;  // the name ends in a project extension
  bool loaded = false;    // the file was read and its content appended
  QString reason;         // why not, when either is false
};

// The extensions OpenProject accepts, at the end of the name only: "dir.sdx/../../dev/zero" is not
// a project file.
bool isProjectFileName(const QString& path);

// Opens a ".sdx", ".tmp" or ".scfg" file (case-sensitive suffix test) into the current project;
// an empty project (one page, no records) is discarded first. `standaloneStart` skips the project
// pane refill.
OpenOutcome OpenProjectFile(ProjectHost& host, const QString& path, bool standaloneStart = false);
// The same, returning whether the path was accepted.
bool OpenProject(ProjectHost& host, const QString& path, bool standaloneStart = false);

// Never clears the model; failures are reported through the host's journal and message boxes.
// Returns whether the file could be read as XML; `reason` then says why not.
bool LoadProject(ProjectHost& host, const QString& path, QString* reason = nullptr);

}  // namespace project
