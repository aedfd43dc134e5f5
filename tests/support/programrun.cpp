#include "support/programrun.h"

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
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, clock.elapsed(),
          p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace testsupport
