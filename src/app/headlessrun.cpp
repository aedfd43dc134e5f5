#include "app/headlessrun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "app/commandlineproject.h"
#include "app/frametimers.h"
#include "app/historyfeed.h"
#include "app/historyreplay.h"
#include "app/host.h"
#include "app/projectdump.h"
#include "app/runtable.h"
#include "app/webserving.h"
#include "platform/messages.h"
#include "project/projectloader.h"
#include "project/projectstate.h"

namespace app {

void prepareHeadlessEnvironment() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const std::string runtime = "/tmp/stendor-runtime-" + std::to_string(getuid());
  mkdir(runtime.c_str(), 0700);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
}

bool isHeadlessMode(const CommandLine& cl) {
  return !cl.convertIn.isEmpty() || !cl.runFile.isEmpty() || !cl.dumpFile.isEmpty();
}

namespace {

bool startServing(Host& host, const CommandLine& cl, WebServing& serving) {
  const QHostAddress address(cl.serveAddress.isEmpty() ? QStringLiteral("127.0.0.1")
                                                       : cl.serveAddress);
  QString error;
  QSslConfiguration tls;
  if (!cl.serveCertificate.isEmpty() &&
      !web::loadTlsFiles(cl.serveCertificate, cl.serveKey, tls, error)) {
    std::fprintf(stderr, "stendor: --serve-cert: %s\n", error.toUtf8().constData());
    return false;
  }
  if (serving.start(host, address, static_cast<quint16>(cl.servePort),
                    QFileInfo(cl.runFile).completeBaseName(), tls, error))
    return true;
  std::fprintf(stderr, "stendor: --serve: cannot listen on %s port %d: %s\n",
               address.toString().toUtf8().constData(), cl.servePort, error.toUtf8().constData());
  return false;
}

}  // namespace

int runHeadlessMode(const CommandLine& cl, QByteArray& output) {
  Host host;
  if (!host.create()) return 1;
  // These modes open the file they name. A built program's own start (timer 23) would discard
  // that project in the run loop and load it a second time, from its saved configuration.
  platform::killTimer(host.handle(), timer::kStandaloneStart);

  if (!cl.convertIn.isEmpty()) return convertProject(host, cl.convertIn, cl.convertOut);

  if (!cl.runFile.isEmpty()) {
    if (!openCommandLineProject(host, cl.runFile)) return 1;
    const JournalSink journal = [&host](int level, std::uint32_t code, const QString& text) {
      host.journal(level, code, text);
    };
    auto refuse = [](const QString& error) {
      std::fprintf(stderr, "stendor: %s\n", error.toUtf8().constData());
      return 1;
    };
    HistoryFeed history(journal);
    HistoryReplay replay(host.session(), journal);
    history::HistoryLocation recordInto, replayFrom;
    QString error;
    if ((!cl.historyUrl.isEmpty() && !history::parseHistoryUrl(cl.historyUrl, recordInto, error)) ||
        (!cl.replayUrl.isEmpty() && !history::parseHistoryUrl(cl.replayUrl, replayFrom, error)))
      return refuse(error);
    // Recording what is read back would read its own rows again, without end.
    if (!cl.historyUrl.isEmpty() && !cl.replayUrl.isEmpty() &&
        history::sameStore(recordInto, replayFrom, cl.runFile))
      return refuse(QStringLiteral("--replay and --history name the same store"));
    if (!cl.replayUrl.isEmpty() &&
        !replay.prepare(replayFrom, cl.runFile, cl.historyQuery, cl.replaySpeed, error))
      return refuse(error);
    HistoryFeed::Filter filter;
    if (!cl.replayUrl.isEmpty())
      filter = [&replay](const project::ComponentRecord& r, int contact) {
        return replay.keepsReport(r, contact);
      };
    if (!cl.historyUrl.isEmpty() &&
        !history.start(recordInto, cl.runFile, recorderOptionsFromProfile(), error,
                       std::move(filter)))
      return refuse(error);
    // The operator view in browsers, for as long as the run goes on.
    // The users of the profile sign in (stendor --add-web-user NAME); operators may write.
    WebServing served;
    if (cl.servePort >= 0 && !startServing(host, cl, served)) return 1;
    host.runCommand();
    // The run goes on in the event loop, which sleeps while nothing happens.
    QEventLoop loop;
    if (!cl.replayUrl.isEmpty())
      replay.start([&loop, &cl] {
        if (!cl.runForSet) loop.quit();
      });
    if (cl.replayUrl.isEmpty() || cl.runForSet)
      QTimer::singleShot(cl.runForMs, &loop, &QEventLoop::quit);
    loop.exec();
    replay.stop();
    host.runCommand();
    QCoreApplication::processEvents();
    served.stop();
    history.stop();  // what the stop reported is recorded, and the table shows lost values
    if (cl.dumpFile.isEmpty()) {
      output = runTable(host.journalEntries()).toUtf8();
    } else {
      output = dumpProjectUtf8(host.session(), host.journalEntries(), {true});
      output += '\n';
    }
    return 0;
  }

  // What loading said about a file that loaded is in the dump; a file that does not load is a
  // failure like in the other modes.
  if (!openCommandLineProject(host, cl.dumpFile)) return 1;
  output = dumpProjectUtf8(host.session(), host.journalEntries());
  output += '\n';
  return 0;
}

}  // namespace app
