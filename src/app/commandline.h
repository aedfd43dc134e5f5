#pragma once
// The program's command line, read through one QCommandLineParser.

#include <QString>
#include <QStringList>

#include "history/historystore.h"

namespace app {

struct CommandLine {
  bool headless = false;
  bool setup = false;
  QString dumpFile;               // --dump FILE
  QString convertIn, convertOut;  // --convert IN OUT
  QString runFile;                // --run FILE --for MS
  int runForMs = 0;
  bool runForSet = false;     // --for was given (a replay without it ends with its last value)
  bool runEmbedded = false;   // a built program's --for MS: its own project runs
  bool dumpAfterRun = false;  // --dump after a run: the project as the run left it
  QString screenshotFile;     // --screenshot OUT.png [--quit-after MS]
  int quitAfterMs = 1500;
  QString buildFile;            // --build FILE: the standalone program of FILE
  QString projectFile;          // a project to open at start
  bool render = false;          // --render …: a picture, drawn by stendor-render
  QStringList renderArguments;  // what follows --render
  bool help = false, version = false;
  bool automation = false;  // --automation: started for an automation client
  bool registerServer = false, unregisterServer = false;  // --register, --unregister
  QString addWebUser, removeWebUser;  // --add-web-user NAME [--role R], --remove-web-user NAME
  int servePort = -1;    // --serve PORT with --run: the operator view in a browser (0: any port)
  QString serveAddress;  // --serve-address ADDR (127.0.0.1 unless given)
  QString serveCertificate, serveKey;  // --serve-cert FILE --serve-key FILE: TLS (PEM)
  QString webUserRole;
  QString historyUrl;                  // --history URL with --run: where the run records
  QString historyCsvUrl;               // --history-csv URL [--from ISO] [--to ISO] [--component C]
  bool historyAlarms = false;          // --alarms: the alarm transitions instead of the values
  history::HistoryQuery historyQuery;  // --from, --to (also of --replay), --component
  QString replayUrl;                   // --replay URL with --run: recorded values fed back
  double replaySpeed = 1;              // --speed X: X times the recorded pace; 0 (max) at once
  QString error;                       // non-empty when the arguments make no sense

  // Modes that show no window: they run without a display and never wait on a message box.
  bool headlessMode() const;
};

// `embeddedProject`: the program carries a project, so --for and --dump need no file.
CommandLine parseCommandLine(const QStringList& arguments, bool embeddedProject = false);

// The text of --help: every option, one line each.
QString commandLineHelp();

}  // namespace app
