/*
 * Runs one write in the parent to time it, then repeats a round of fork, random wait, kill and
 * check. The child is reaped before `whole` is asked, so it can no longer be writing while the
 * file is judged.
 */
#include "support/killedwriter.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <random>

namespace testsupport {

KilledWriterRun killWriterAtRandomPoints(const std::function<bool()>& write,
                                         const std::function<bool()>& whole, int kills,
                                         unsigned seed) {
  KilledWriterRun run;
  QElapsedTimer timer;
  timer.start();
  // A writer that fails here leaves `kills` at 0.
  if (!write()) return run;
  run.writeUs = std::max<qint64>(1, timer.nsecsElapsed() / 1000);
  std::mt19937 random(seed);
  // A write of 1500 us gives delays from 0 to 3000 us.
  std::uniform_int_distribution<qint64> delayUs(0, 2 * run.writeUs);
  for (int i = 0; i < kills; ++i) {
    const pid_t child = ::fork();
    if (child < 0) break;
    if (child == 0) {
      for (;;) write();  // until killed, somewhere in some write
    }
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ++run.kills;
    if (!whole()) ++run.torn;
  }
  return run;
}

int killCount(int usual) {
  bool ok = false;
  // Unset, non-numeric, zero and negative values all give `usual`.
  const int asked = qEnvironmentVariableIntValue("STENDOR_KILLS", &ok);
  return ok && asked > 0 ? asked : usual;
}

QStringList folderEntries(const QString& folder) {
  return QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace testsupport
