#pragma once
// Merging another project file into the open one.

#include <QByteArray>
#include <QString>

namespace project {

class ProjectHost;

inline constexpr const char* kMergeFileName = "compare.tmp";

// Renews the GUIDs of `chosen` into workingFolder + "compare.tmp", loads that file into the
// current project (its pages, components and links are added) and deletes it. The current project
// path becomes `chosen`, so a later save writes the combined project there. False when the file
// could not be read (the message box and the journal say so); nothing is added then. `loaded`
// receives the renewed file as it was loaded: loading it again adds the same records.
bool MergeProjectFile(ProjectHost& host, const QString& chosen, const QString& workingFolder,
                      QByteArray* loaded = nullptr);

}  // namespace project
