/*
 * Starts a program with the inherited environment plus STENDOR_HOME, waits for it and returns its
 * result as one ProgramRun. The memory-bound variant takes the same path and only adds a callback
 * that sets the limit in the child, so the test process keeps its own.
 */
#include "support/programrun.h"

#include <sys/resource.h>
#include <QElapsedTimer>
#include <QProcess>

#include "platform/stendorhome.h"

namespace testsupport {

ProgramRun runProgram(const QString& executable, const QStringList& arguments, int timeoutMs,
                      const std::function<void()>& inChild) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("STENDOR_HOME"), platform::stendorHome());
  p.setProcessEnvironment(env);
  if (inChild) p.setChildProcessModifier(inChild);
  QElapsedTimer clock;
  clock.start();
  p.start(executable, arguments);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return {-1, clock.elapsed(), p.readAllStandardOutput(), "over time"};
  }
  // After a crash `exitCode()` means nothing, so -1 stands in for it.
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, clock.elapsed(),
          p.readAllStandardOutput(), p.readAllStandardError()};
}

ProgramRun runProgramWithin(const QString& executable, const QStringList& arguments, int timeoutMs,
                            unsigned long long addressSpaceBytes) {
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
  const auto limitMemory = [addressSpaceBytes] {
    // Soft and hard limit are equal, so an unprivileged program cannot raise its own.
    const rlimit limit{addressSpaceBytes, addressSpaceBytes};
    setrlimit(RLIMIT_AS, &limit);
  };
#else
  (void)addressSpaceBytes;
  // Left empty, so `runProgram` installs no modifier.
  const std::function<void()> limitMemory;
#endif
  return runProgram(executable, arguments, timeoutMs, limitMemory);
}

}  // namespace testsupport
