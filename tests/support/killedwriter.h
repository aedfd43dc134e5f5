#pragma once
// Crash safety of a writer: children that write over and over are killed with SIGKILL at random
// points, and after every kill the file must still be whole.

#include <QString>
#include <functional>

namespace testsupport {

struct KilledWriterRun {
  int kills = 0;       // children killed
  int torn = 0;        // kills after which `whole` said no
  qint64 writeUs = 0;  // one write, timed in the parent before the kills
};

// Times one `write` in this process, then forks `kills` children that each call `write` until
// they are killed after a random delay of up to two writes (seeded, so a failure repeats); after
// each kill `whole` judges what is on disk. `write` runs in the children after a fork of a
// threaded process: it must not need another thread.
KilledWriterRun killWriterAtRandomPoints(const std::function<bool()>& write,
                                         const std::function<bool()>& whole, int kills,
                                         unsigned seed);

// The kill count of a test: STENDOR_KILLS when set (the long runs), else `usual`.
int killCount(int usual);

// Every entry of a folder, hidden ones included: a leftover temporary file shows here.
QStringList folderEntries(const QString& folder);

}  // namespace testsupport
