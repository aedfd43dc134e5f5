/*
 * Turns the program's arguments into one CommandLine value and produces the help text from the
 * same set of options. Options holds the option objects; parseCommandLine registers them with a
 * parser, copies the plain values, and leaves the options that depend on each other to readHistory
 * and readServe. Those two test the run file, so it has to be stored before they are called. A
 * helper that refuses its input returns false and leaves a message in the error field. Callers
 * must look at that field first, because a refused command line comes back only partly filled.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QHostAddress>

#include "history/historyurl.h"

namespace app {

namespace {

// One option object serves for registering, for asking and for the help text, so a name is spelled
// in one place. A third argument names a value, and the parser then expects one after the option;
// without it the option is a plain flag.
struct Options {
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this list of options.")};
  QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Print the version.")};
  QCommandLineOption headless{QStringLiteral("headless"),
                              QStringLiteral("Work without a window or a display.")};
  QCommandLineOption setup{QStringLiteral("setup"),
                           QStringLiteral("Set up STENDOR_HOME and register the modules.")};
  // A flag although it can work on a file: after a run there is no file to name, so
  // parseCommandLine takes FILE from the positional arguments when it is needed.
  QCommandLineOption dump{QStringLiteral("dump"),
                          QStringLiteral("Print the project FILE (or the run's end) as JSON.")};
  QCommandLineOption run{QStringLiteral("run"),
                         QStringLiteral("Run a project for --for MS, then print its values."),
                         QStringLiteral("FILE")};
  QCommandLineOption runFor{QStringLiteral("for"),
                            QStringLiteral("How long --run (or a built program) runs."),
                            QStringLiteral("MS")};
  // The value name is only help text. The parser gives this option a single value, IN, while OUT
  // arrives as the first positional argument.
  QCommandLineOption convert{QStringLiteral("convert"),
                             QStringLiteral("Read project IN and write it to OUT."),
                             QStringLiteral("IN OUT")};
  // Registered so that the help lists it. parseCommandLine cuts the arguments before an exact
  // --render, so the page, picture and file behind it do not reach this parser.
  QCommandLineOption render{QStringLiteral("render"),
                            QStringLiteral("Draw a page as a picture: PAGE OUT.png FILE …")};
  QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                QStringLiteral("Save a picture of the main window, then quit."),
                                QStringLiteral("OUT.png")};
  QCommandLineOption quitAfter{QStringLiteral("quit-after"),
                               QStringLiteral("When --screenshot takes its picture."),
                               QStringLiteral("MS")};
  QCommandLineOption history{
      QStringLiteral("history"),
      QStringLiteral("Record the watched values of --run: sqlite:PATH, postgresql://…"),
      QStringLiteral("URL")};
  QCommandLineOption historyCsv{QStringLiteral("history-csv"),
                                QStringLiteral("Print recorded values as CSV."),
                                QStringLiteral("URL")};
  QCommandLineOption from{
      QStringLiteral("from"),
      QStringLiteral("--history-csv, --replay: values from this time on (UTC)."),
      QStringLiteral("ISO")};
  QCommandLineOption to{QStringLiteral("to"),
                        QStringLiteral("--history-csv, --replay: values before this time (UTC)."),
                        QStringLiteral("ISO")};
  QCommandLineOption replay{
      QStringLiteral("replay"),
      QStringLiteral("Feed the values recorded in URL back into the project of --run."),
      QStringLiteral("URL")};
  QCommandLineOption speed{
      QStringLiteral("speed"),
      QStringLiteral("--replay: X times the recorded pace; 0 or max: as fast as possible."),
      QStringLiteral("X")};
  QCommandLineOption component{QStringLiteral("component"),
                               QStringLiteral("--history-csv, --replay: one component's values."),
                               QStringLiteral("CAPTION")};
  QCommandLineOption addWebUser{
      QStringLiteral("add-web-user"),
      QStringLiteral("Add or replace a web view user; the password comes from the terminal."),
      QStringLiteral("NAME")};
  QCommandLineOption role{QStringLiteral("role"),
                          QStringLiteral("--add-web-user: viewer or operator (the default)."),
                          QStringLiteral("ROLE")};
  QCommandLineOption removeWebUser{QStringLiteral("remove-web-user"),
                                   QStringLiteral("Remove a web view user."),
                                   QStringLiteral("NAME")};
  QCommandLineOption alarms{
      QStringLiteral("alarms"),
      QStringLiteral("--history-csv: the alarm transitions, not the values.")};
  QCommandLineOption build{QStringLiteral("build"),
                           QStringLiteral("Build the standalone program of a project."),
                           QStringLiteral("FILE")};

  QCommandLineOption serve{
      QStringLiteral("serve"),
      QStringLiteral("Serve the operator view of --run to browsers on this port."),
      QStringLiteral("PORT")};
  QCommandLineOption serveAddress{
      QStringLiteral("serve-address"),
      QStringLiteral("The address --serve listens on (default 127.0.0.1)."),
      QStringLiteral("ADDR")};

  QCommandLineOption serveCertificate{
      QStringLiteral("serve-cert"),
      QStringLiteral("With --serve-key: serve over TLS with this certificate (PEM)."),
      QStringLiteral("FILE")};
  QCommandLineOption serveKey{QStringLiteral("serve-key"),
                              QStringLiteral("The private key (PEM) of --serve-cert."),
                              QStringLiteral("FILE")};

  QCommandLineOption automation{
      QStringLiteral("automation"),
      QStringLiteral("Start for automation: the main window without a page, driven over D-Bus.")};
  QCommandLineOption registerServer{
      QStringLiteral("register"),
      QStringLiteral("Let the session bus start Stendor for automation clients, then exit.")};
  QCommandLineOption unregisterServer{QStringLiteral("unregister"),
                                      QStringLiteral("Undo --register, then exit.")};

  // A new member of Options must also be added to the list here: the parser refuses an option it
  // was not given as unknown, and the help would not show it.
  void addTo(QCommandLineParser& parser) const {
    parser.setApplicationDescription(
        QStringLiteral("Stendor: a SCADA and visual-programming environment."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A project (.sdx) to open."),
                                 QStringLiteral("[FILE]"));
    parser.addOptions({help,
                       version,
                       headless,
                       setup,
                       dump,
                       run,
                       runFor,
                       convert,
                       render,
                       screenshot,
                       quitAfter,
                       build,
                       automation,
                       registerServer,
                       unregisterServer,
                       history,
                       historyCsv,
                       from,
                       to,
                       component,
                       alarms,
                       replay,
                       speed,
                       addWebUser,
                       role,
                       removeWebUser,
                       serve,
                       serveAddress,
                       serveCertificate,
                       serveKey});
  }
};

// Reads a count of milliseconds. An option that was not given succeeds and leaves the default in
// out, such as the 1500 of quitAfterMs. On failure out may already be overwritten, so it means
// nothing once error is set.
bool readCount(const QCommandLineParser& parser, const QCommandLineOption& option, int& out,
               QString& error) {
  if (!parser.isSet(option)) return true;
  bool ok = false;
  out = parser.value(option).toInt(&ok);
  // "abc" and "1.5" fail the conversion, "-5" converts but is refused for its sign, and 0 is
  // accepted.
  if (ok && out >= 0) return true;
  // The last name is the long one where an option has two, so the message shows the form that
  // takes two dashes.
  error = QStringLiteral("--") + option.names().constLast() +
          QStringLiteral(" needs a number of milliseconds");
  return false;
}

// A time of --from or --to: ISO 8601, UTC unless it names an offset.
bool readTime(const QCommandLineParser& parser, const QCommandLineOption& option, std::int64_t& out,
              QString& error) {
  if (!parser.isSet(option)) return true;
  QDateTime time = QDateTime::fromString(parser.value(option), Qt::ISODateWithMs);
  if (time.isValid()) {
    // Text without an offset is parsed as local time. Changing only the time specification keeps
    // the clock digits, so 12:00 becomes 12:00 UTC on a machine in any zone. A text with Z or an
    // offset has another specification and is left alone: 12:00+03:00 ends as 09:00 UTC.
    if (time.timeSpec() == Qt::LocalTime) time.setTimeSpec(Qt::UTC);
    out = time.toMSecsSinceEpoch();
    return true;
  }
  error = QStringLiteral("--") + option.names().constLast() +
          QStringLiteral(" needs a time like 2027-01-31T12:00:00Z");
  return false;
}

// Reads the recording, export and replay options and refuses combinations that have no effect
// together. It expects cl.runFile to be filled already. The first problem found ends the reading,
// so cl.error holds one message.
bool readHistory(const QCommandLineParser& parser, const Options& o, CommandLine& cl) {
  cl.historyUrl = parser.value(o.history);
  cl.historyCsvUrl = parser.value(o.historyCsv);
  cl.historyQuery.caption = parser.value(o.component);
  cl.replayUrl = parser.value(o.replay);
  cl.historyAlarms = parser.isSet(o.alarms);
  // Only a target for the parser: the URLs are parsed here to refuse a malformed one at the start,
  // and what is kept is the text. An empty URL means that the option was not given and is skipped.
  history::HistoryLocation where;
  for (const QString& url : {cl.historyUrl, cl.historyCsvUrl, cl.replayUrl})
    if (!url.isEmpty() && !history::parseHistoryUrl(url, where, cl.error)) return false;
  if (!readTime(parser, o.from, cl.historyQuery.fromMs, cl.error) ||
      !readTime(parser, o.to, cl.historyQuery.toMs, cl.error))
    return false;
  if (!cl.historyUrl.isEmpty() && cl.runFile.isEmpty()) {
    cl.error = QStringLiteral("--history needs --run");
    return false;
  }
  if (!cl.replayUrl.isEmpty() && cl.runFile.isEmpty()) {
    cl.error = QStringLiteral("--replay needs --run");
    return false;
  }
  if (cl.historyCsvUrl.isEmpty() && cl.historyAlarms) {
    cl.error = QStringLiteral("--alarms needs --history-csv");
    return false;
  }
  // These three narrow down recorded values, so either source of such values is enough to make
  // them valid. isSet is asked instead of looking at the query, because the query's defaults do
  // not show whether an option was given.
  if (cl.historyCsvUrl.isEmpty() && cl.replayUrl.isEmpty() &&
      (parser.isSet(o.from) || parser.isSet(o.to) || parser.isSet(o.component))) {
    cl.error = QStringLiteral("--from, --to and --component need --history-csv or --replay");
    return false;
  }
  if (parser.isSet(o.speed)) {
    const QString text = parser.value(o.speed);
    // The word max starts with ok true and becomes 0, the same value that a typed 0 gives. Any
    // other text has to convert, so 2.5 gives 2.5 and "fast" clears ok.
    bool ok = text == u"max";
    cl.replaySpeed = ok ? 0 : text.toDouble(&ok);
    if (!ok || !(cl.replaySpeed >= 0) || cl.replaySpeed > 1e9) {
      cl.error = QStringLiteral("--speed needs a factor (0 or max: as fast as possible)");
      return false;
    }
    if (cl.replayUrl.isEmpty()) {
      cl.error = QStringLiteral("--speed needs --replay");
      return false;
    }
  }
  return true;
}

// Reads the options of the browser view. --serve comes first because the checks after it recognise
// a missing --serve by servePort still being -1.
bool readServe(const QCommandLineParser& parser, const Options& o, CommandLine& cl) {
  if (parser.isSet(o.serve)) {
    bool ok = false;
    const int port = parser.value(o.serve).toInt(&ok);
    // 65535 is the highest TCP port. 0 passes as well and stands for any free port, which is why
    // the value for "not serving" is negative.
    if (!ok || port < 0 || port > 65535) {
      cl.error = QStringLiteral("--serve needs a port number (0 … 65535)");
      return false;
    }
    cl.servePort = port;
    if (cl.runFile.isEmpty()) {
      cl.error = QStringLiteral("--serve needs --run");
      return false;
    }
  }
  if (parser.isSet(o.serveAddress)) {
    cl.serveAddress = parser.value(o.serveAddress);
    if (cl.servePort < 0) {
      cl.error = QStringLiteral("--serve-address needs --serve");
      return false;
    }
    if (QHostAddress(cl.serveAddress).isNull()) {
      cl.error = QStringLiteral("--serve-address needs an IP address: ") + cl.serveAddress;
      return false;
    }
  }
  cl.serveCertificate = parser.value(o.serveCertificate);
  cl.serveKey = parser.value(o.serveKey);
  // The two tests differ exactly when one of the files is given without the other. Both or neither
  // is fine.
  if (cl.serveCertificate.isEmpty() != cl.serveKey.isEmpty()) {
    cl.error = QStringLiteral("--serve-cert and --serve-key go together");
    return false;
  }
  if (!cl.serveCertificate.isEmpty() && cl.servePort < 0) {
    cl.error = QStringLiteral("--serve-cert needs --serve");
    return false;
  }
  return true;
}

}  // namespace

// A mode counts as headless when its flag is set or its file or URL is not empty, so a new mode
// without a window must be added here. --serve and --replay need no entry, since both require
// --run. --screenshot and --automation are left out because they use the main window.
bool CommandLine::headlessMode() const {
  return headless || setup || !dumpFile.isEmpty() || !convertIn.isEmpty() || !runFile.isEmpty() ||
         !buildFile.isEmpty() || runEmbedded || registerServer || unregisterServer ||
         !historyCsvUrl.isEmpty();
}

CommandLine parseCommandLine(const QStringList& arguments, bool embeddedProject) {
  CommandLine cl;
  // Pictures are stendor-render's: everything after --render is its command line.
  const qsizetype renderAt = arguments.indexOf(QStringLiteral("--render"));
  // Index 0 is the program itself and -1 means not found, hence the test for more than zero. With
  // "stendor --headless --render 1 out.png" the index is 2: the parser below sees the first two
  // arguments, and renderArguments gets "1" and "out.png".
  if (renderAt > 0) {
    cl.render = true;
    cl.renderArguments = arguments.mid(renderAt + 1);
  }
  const Options o;
  QCommandLineParser parser;
  o.addTo(parser);
  // parse() only reports a failure. process() would print the message and end the program by
  // itself, without the caller seeing cl.error.
  if (!parser.parse(renderAt > 0 ? arguments.mid(0, renderAt) : arguments)) {
    cl.error = parser.errorText();
    return cl;
  }
  cl.help = parser.isSet(o.help);
  cl.version = parser.isSet(o.version);
  cl.headless = parser.isSet(o.headless);
  cl.setup = parser.isSet(o.setup);
  cl.automation = parser.isSet(o.automation);
  cl.registerServer = parser.isSet(o.registerServer);
  cl.unregisterServer = parser.isSet(o.unregisterServer);
  // value() gives an empty string for an option that was not given, so in the fields from here on
  // empty doubles as "not asked for".
  cl.runFile = parser.value(o.run);
  cl.screenshotFile = parser.value(o.screenshot);
  cl.buildFile = parser.value(o.build);
  cl.addWebUser = parser.value(o.addWebUser);
  cl.removeWebUser = parser.value(o.removeWebUser);
  cl.webUserRole = parser.value(o.role);
  // The last test of this chain needs isSet beside the value: a name given as an empty argument
  // looks the same as no option at all once only the string is left.
  if (parser.isSet(o.role) && !parser.isSet(o.addWebUser))
    cl.error = QStringLiteral("--role needs --add-web-user");
  else if (parser.isSet(o.addWebUser) && parser.isSet(o.removeWebUser))
    cl.error = QStringLiteral("--add-web-user and --remove-web-user exclude each other");
  else if ((parser.isSet(o.addWebUser) && cl.addWebUser.isEmpty()) ||
           (parser.isSet(o.removeWebUser) && cl.removeWebUser.isEmpty()))
    cl.error = QStringLiteral("a web user needs a name");
  if (!cl.error.isEmpty()) return cl;
  cl.runForSet = parser.isSet(o.runFor);
  // The order and the short circuit matter: the first reader that fails stops the chain, so its
  // message is not overwritten by a later one.
  if (!readCount(parser, o.runFor, cl.runForMs, cl.error) ||
      !readCount(parser, o.quitAfter, cl.quitAfterMs, cl.error) || !readHistory(parser, o, cl) ||
      !readServe(parser, o, cl))
    return cl;
  // The positional arguments are handed out from the front, in a fixed order: the output of
  // --convert, the file of --dump, then the project to open. In "--convert a.sdx b.sdx c.sdx" the
  // option holds a.sdx, b.sdx becomes the output and c.sdx the project file.
  QStringList files = parser.positionalArguments();
  // Leaves out untouched and returns false when no argument is left, so each caller decides
  // whether a missing file is an error.
  auto takeFile = [&files](QString& out) {
    if (files.isEmpty()) return false;
    out = files.takeFirst();
    return true;
  };
  if (parser.isSet(o.convert)) {
    cl.convertIn = parser.value(o.convert);
    if (!takeFile(cl.convertOut))
      cl.error = QStringLiteral("--convert needs an input and an output file");
  }
  // A program that carries a project runs it when --for is given, but a file named with --run goes
  // first.
  cl.runEmbedded = embeddedProject && cl.runFile.isEmpty() && parser.isSet(o.runFor);
  // For the embedded project runFile is empty, and dumpFile with it. A caller therefore has to
  // look at dumpAfterRun, not at dumpFile, to learn that a dump is wanted after the run.
  if (parser.isSet(o.dump)) {
    // After --run, --dump takes no file: the running project is dumped after the stop.
    if (!cl.runFile.isEmpty() || cl.runEmbedded)
      cl.dumpAfterRun = true, cl.dumpFile = cl.runFile;
    else if (!takeFile(cl.dumpFile))
      cl.error = QStringLiteral("--dump needs a project file");
  }
  // The result is ignored on purpose, since a start without a project is normal.
  takeFile(cl.projectFile);
  // Only reported when nothing failed before, so that the leftover files do not hide the first
  // message.
  if (cl.error.isEmpty() && !files.isEmpty())
    cl.error = QStringLiteral("more than one project file: ") + files.join(u' ');
  return cl;
}

QString commandLineHelp() {
  QCommandLineParser parser;
  Options().addTo(parser);
  // Without an application object the parser cannot name the program.
  return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("stendor"));
}

}  // namespace app
