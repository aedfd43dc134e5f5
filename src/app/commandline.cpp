#include "app/commandline.h"

namespace app {

CommandLine parseCommandLine(const QStringList& arguments) {
  CommandLine cl;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--headless") {
      cl.headless = true;
    } else if (a == u"--setup") {
      cl.setup = true;
    } else if (a == u"--dump") {
      // After --run, --dump takes no file: the running project is dumped after the stop.
      if (!cl.runFile.isEmpty()) {
        cl.dumpFile = cl.runFile;
        continue;
      }
      if (i + 1 >= arguments.size()) {
        cl.error = QStringLiteral("--dump needs a project file");
        return cl;
      }
      cl.dumpFile = arguments[++i];
    } else if (a == u"--run") {
      if (i + 1 >= arguments.size()) {
        cl.error = QStringLiteral("--run needs a project file");
        return cl;
      }
      cl.runFile = arguments[++i];
    } else if (a == u"--for") {
      bool ok = false;
      cl.runForMs = i + 1 < arguments.size() ? arguments[++i].toInt(&ok) : 0;
      if (!ok || cl.runForMs < 0) {
        cl.error = QStringLiteral("--for needs a number of milliseconds");
        return cl;
      }
    } else if (a == u"--screenshot") {
      if (i + 1 >= arguments.size()) {
        cl.error = QStringLiteral("--screenshot needs a file");
        return cl;
      }
      cl.screenshotFile = arguments[++i];
    } else if (a == u"--quit-after") {
      bool ok = false;
      cl.quitAfterMs = i + 1 < arguments.size() ? arguments[++i].toInt(&ok) : 0;
      if (!ok || cl.quitAfterMs < 0) {
        cl.error = QStringLiteral("--quit-after needs a number of milliseconds");
        return cl;
      }
    } else if (a == u"--convert") {
      if (i + 2 >= arguments.size()) {
        cl.error = QStringLiteral("--convert needs an input and an output file");
        return cl;
      }
      cl.convertIn = arguments[++i];
      cl.convertOut = arguments[++i];
    } else if (a.startsWith(u"--")) {
      cl.error = QStringLiteral("unknown option ") + a;
      return cl;
    } else {
      cl.projectFile = a;
    }
  }
  return cl;
}

}  // namespace app
