#include "app/commandline.h"

namespace app {

CommandLine parseCommandLine(const QStringList& arguments) {
  CommandLine cl;
  int i = 1;
  // The value after an option; false (with the reason in cl.error) when it is missing.
  auto text = [&](const char* what, QString& out) {
    if (i + 1 >= arguments.size()) {
      cl.error = QString::fromUtf8(what);
      return false;
    }
    out = arguments[++i];
    return true;
  };
  auto number = [&](const char* what, int& out) {
    QString value;
    bool ok = false;
    if (text(what, value)) out = value.toInt(&ok);
    if (!ok || out < 0) cl.error = QString::fromUtf8(what);
    return ok && out >= 0;
  };
  for (; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    bool ok = true;
    if (a == u"--headless") {
      cl.headless = true;
    } else if (a == u"--setup") {
      cl.setup = true;
    } else if (a == u"--dump") {
      // After --run, --dump takes no file: the running project is dumped after the stop.
      if (!cl.runFile.isEmpty()) cl.dumpFile = cl.runFile;
      else ok = text("--dump needs a project file", cl.dumpFile);
    } else if (a == u"--run") {
      ok = text("--run needs a project file", cl.runFile);
    } else if (a == u"--for") {
      ok = number("--for needs a number of milliseconds", cl.runForMs);
    } else if (a == u"--screenshot") {
      ok = text("--screenshot needs a file", cl.screenshotFile);
    } else if (a == u"--quit-after") {
      ok = number("--quit-after needs a number of milliseconds", cl.quitAfterMs);
    } else if (a == u"--convert") {
      ok = text("--convert needs an input and an output file", cl.convertIn) &&
           text("--convert needs an input and an output file", cl.convertOut);
    } else if (a.startsWith(u"--")) {
      cl.error = QStringLiteral("unknown option ") + a;
      ok = false;
    } else {
      cl.projectFile = a;
    }
    if (!ok) return cl;
  }
  return cl;
}

}  // namespace app
