#pragma once
// The program's command line.

#include <QString>
#include <QStringList>

namespace app {

struct CommandLine {
  bool headless = false;
  bool setup = false;
  QString dumpFile;               // --dump FILE
  QString convertIn, convertOut;  // --convert IN OUT
  QString runFile;                // --run FILE --for MS
  int runForMs = 0;
  QString screenshotFile;  // --screenshot OUT.png [--quit-after MS]
  int quitAfterMs = 1500;
  QString projectFile;  // a project to open at start
  QString error;        // non-empty when the arguments make no sense
};

CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace app
