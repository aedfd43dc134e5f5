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
  bool render = false;         // --render …: a picture, drawn by stendor-render
  QStringList renderArguments;  // what follows --render
  QString error;                // non-empty when the arguments make no sense

  // Modes that show no window: they run without a display and never wait on a message box.
  bool headlessMode() const;
};

CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace app
