#pragma once
// Autosave: a periodic copy of the project in the configuration folder, and the offer to open that
// copy when it is newer than the project file being opened.

#include <QString>

#include "project/projectloader.h"

namespace project {

class ProjectHost;

// Configuration folder + the file name part of the project path + "_autosave" ("test.sdx" gives
// "test.sdx_autosave"; no project path gives "_autosave").
QString autosaveFileName(const QString& configFolder, const QString& projectPath);
// The file the autosave writes: the name normalised as every save does ("_autosave.sdx").
QString autosaveWrittenFile(const QString& configFolder, const QString& projectPath);

enum class AutosaveOutcome { Saved, SkippedRunning, SkippedBusy, Failed };

// Saves the project to its autosave file, unless it runs or a load, save, paste or merge is under
// way. The project path, the title and the modified flag stay as they are; the file is replaced
// only by a complete one. A failure is journalled by the writer and the next tick tries again.
AutosaveOutcome Autosave(ProjectHost& host, const QString& configFolder);

// The autosave file of `projectPath` exists, was written after the project file and holds more
// than another save of the same project (every save writes a new ProjectGUID).
bool autosaveIsNewer(const QString& configFolder, const QString& projectPath);

// Opens a project file as OpenProjectFile does; when its autosave copy is newer, asks once
// "Найдена более новая автоматически сохранённая копия проекта. Открыть её?" and on Yes loads
// the copy instead, as an unsaved modification of the project (the project path stays `path`).
// Headless runs and standalone starts never ask (they answer No).
OpenOutcome OpenProjectOfferingAutosave(ProjectHost& host, const QString& configFolder,
                                        const QString& path);

}  // namespace project
