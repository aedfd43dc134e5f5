#pragma once
// `stendor --headless --build FILE`: the standalone program of FILE, without a question.

#include <QString>

namespace app {

// Waits `ms` while the event loop paints (user input waits with it).
void waitPainting(int ms);

// Builds FILE's program as it is on disk and prints the target's path. Returns the exit status
// (1 and the reasons on stderr when nothing was built).
int buildFromCommandLine(const QString& projectFile);

}  // namespace app
