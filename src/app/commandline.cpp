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
      if (i + 1 >= arguments.size()) {
        cl.error = QStringLiteral("--dump needs a project file");
        return cl;
      }
      cl.dumpFile = arguments[++i];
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
