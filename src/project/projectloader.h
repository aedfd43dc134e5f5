#pragma once
// Opening project files: OpenProject decides whether a file is opened, LoadProject appends its
// pages, components and links to the current project.

#include <QString>
#include <cstdint>

namespace project {

class ProjectHost;

inline constexpr std::uint32_t kJournalErrorCode = 0xC0020008;

// Opens a ".sdx", ".tmp" or ".scfg" file (case-sensitive substring test) into the current
// project; an empty project (one page, no records) is discarded first. Returns whether the path
// was accepted. `standaloneStart` skips the project pane refill.
bool OpenProject(ProjectHost& host, const QString& path, bool standaloneStart = false);

// Never clears the model; failures are reported through the host's journal and message boxes.
void LoadProject(ProjectHost& host, const QString& path);

}  // namespace project
