#pragma once
// One of our programs in a process of its own, on the test's STENDOR_HOME: what it answered.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

struct ProgramRun {
  int exitCode = -1;  // -1: crashed, killed or over time
  qint64 elapsedMs = 0;
  QByteArray out, err;
};

// `inChild` runs in the child before the program starts (resource limits).
ProgramRun runProgram(const QString& executable, const QStringList& arguments,
                      int timeoutMs = 60000, const std::function<void()>& inChild = {});

// runProgram within an address space of `addressSpaceBytes`. Sanitizers reserve far more address
// space than any limit a program should live within: their builds run without the limit, and
// the plain build checks the bound.
ProgramRun runProgramWithin(const QString& executable, const QStringList& arguments, int timeoutMs,
                            unsigned long long addressSpaceBytes);

}  // namespace testsupport
