#include "app/commandline.h"

#include "app/argumentreader.h"

namespace app {

bool CommandLine::headlessMode() const {
  return headless || setup || !dumpFile.isEmpty() || !convertIn.isEmpty() || !runFile.isEmpty();
}

CommandLine parseCommandLine(const QStringList& arguments) {
  CommandLine cl;
  ArgumentReader in(arguments);
  while (!in.atEnd()) {
    const QString& a = in.take();
    if (a == u"--render") {
      // Pictures are stendor-render's: everything after --render is its command line.
      cl.render = true;
      cl.renderArguments = in.rest();
      break;
    } else if (a == u"--headless") {
      cl.headless = true;
    } else if (a == u"--setup") {
      cl.setup = true;
    } else if (a == u"--dump") {
      // After --run, --dump takes no file: the running project is dumped after the stop.
      if (!cl.runFile.isEmpty())
        cl.dumpFile = cl.runFile;
      else
        in.text(cl.dumpFile, QStringLiteral("--dump needs a project file"));
    } else if (a == u"--run") {
      in.text(cl.runFile, QStringLiteral("--run needs a project file"));
    } else if (a == u"--for") {
      in.count(cl.runForMs, QStringLiteral("--for needs a number of milliseconds"));
    } else if (a == u"--screenshot") {
      in.text(cl.screenshotFile, QStringLiteral("--screenshot needs a file"));
    } else if (a == u"--quit-after") {
      in.count(cl.quitAfterMs, QStringLiteral("--quit-after needs a number of milliseconds"));
    } else if (a == u"--convert") {
      const QString reason = QStringLiteral("--convert needs an input and an output file");
      in.text(cl.convertIn, reason) && in.text(cl.convertOut, reason);
    } else if (a.startsWith(u"--")) {
      in.fail(QStringLiteral("unknown option ") + a);
    } else {
      cl.projectFile = a;
    }
  }
  cl.error = in.error();
  return cl;
}

}  // namespace app
