// The OPC client's CPU per value against the project's OPC UA test server (node-opcua,
// tests/opc/peer), with node-opcua's own client as the reference: both subscribe the same N
// variables, each changing once a second, with the same subscription (1000 ms, queue 1).
//
// The program: `stendor --run` of a project of N OPC inputs (both twins, as a saved project has
// them), each on its own variable. The reference: tests/opc/peer/client.js, which keeps every
// value it receives. The program runs twice, for 4 s and for 14 s after loading the project, and
// the difference of its CPU time (user + system) is the cost of 10 s of values, loading
// cancelled out. The reference is measured from 5 s to 15 s of one run, well after it
// subscribed (node-opcua's own start-up varies too much for a difference). The smaller of two
// such measures counts for each.
//
// Goal: the program's CPU per value ≤ 2 × the reference's ("ratio").
//
// Needs node and the installed test server (scripts/install-test-peer); without them the
// benchmark says so and reports nothing.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/spawnlogged.h"

extern char** environ;

namespace {

const QString kPeerDir = QStringLiteral(STENDOR_OPCUA_PEER_WORK);

struct Spawned {
  pid_t pid = 0;
  QString log;
};

Spawned spawnIn(const QString& dir, const QStringList& command, const QString& log,
                const QList<QByteArray>& extraEnv) {
  return {testsupport::spawnLogged(dir, command, log, extraEnv), log};
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the command to its end; its CPU seconds (user + system), or −1 when it failed.
double cpuSecondsOf(const QString& dir, const QStringList& command, const QString& log,
                    const QList<QByteArray>& env = {}) {
  const Spawned s = spawnIn(dir, command, log, env);
  if (!s.pid) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(s.pid, &status, 0, &usage) != s.pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(command.join(' ')),
                 readAll(log).right(2000).constData());
    return -1;
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU seconds (user + system) of a running process so far, from /proc.
double cpuSecondsSoFar(pid_t pid) {
  const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
  // The fields after the command name, which is in parentheses and may hold spaces.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return (fields[11].toDouble() + fields[12].toDouble()) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs the command to its end; its CPU seconds between `fromMs` and `toMs` after its start, or
// −1 when it failed.
double cpuSecondsWithin(const QString& dir, const QStringList& command, const QString& log,
                        const QList<QByteArray>& env, int fromMs, int toMs) {
  const Spawned s = spawnIn(dir, command, log, env);
  if (!s.pid) return -1;
  QElapsedTimer t;
  t.start();
  QThread::msleep(static_cast<unsigned long>(fromMs));
  const double from = cpuSecondsSoFar(s.pid);
  QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, toMs - t.elapsed())));
  const double to = cpuSecondsSoFar(s.pid);
  int status = 0;
  if (::waitpid(s.pid, &status, 0) != s.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      from < 0 || to < 0) {
    std::fprintf(stderr, "%s failed:\n%s\n", qPrintable(command.join(' ')),
                 readAll(log).right(2000).constData());
    return -1;
  }
  return to - from;
}

// The test server with N changing variables; stopped with the object.
class Server {
 public:
  Server(int items, std::uint16_t port, const QString& scratch) {
    const QString log = scratch + "/server.log";
    server_ = spawnIn(kPeerDir, {"node", "server.js", QString::number(port)}, log,
                      {"XDG_CONFIG_HOME=" + QFile::encodeName(scratch + "/xdg"),
                       "OPCUA_ITEMS=" + QByteArray::number(items), "OPCUA_ITEMS_PERIOD_MS=1000"});
    QElapsedTimer t;
    t.start();
    while (server_.pid && t.elapsed() < 60000 && !readAll(log).contains("READY"))
      QThread::msleep(50);
    ready_ = readAll(log).contains("READY");
  }
  ~Server() {
    if (!server_.pid) return;
    ::kill(server_.pid, SIGTERM);
    int status = 0;
    ::waitpid(server_.pid, &status, 0);
  }
  bool ready() const { return ready_; }

 private:
  Spawned server_;
  bool ready_ = false;
};

// N OPC inputs, each on variable Device1.Item<i> of the server, both twins.
bool writeOpcProject(const QString& path, int n, const QString& host) {
  QString xml;
  xml.reserve(n * 1200);
  xml += QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Project ProjectXMLVersion=\"1.1\" "
             "ComponentCount=\"%1\" ConnLinkCount=\"0\" CheckConfiguration=\"False\">\r\n"
             "\t<CompileParams AsDialog=\"False\" AsFullWindowMax=\"False\" CX=\"498\" CY=\"200\" "
             "SaveConfigOnClose=\"False\" "
             "ProjectGUID=\"{00000000-0000-0000-0000-0000000000FE}\"/>\r\n"
             "\t<Page name=\"OPC\" StartVisibility=\"True\" BackColor=\"15793151\" "
             "ForeColor=\"12632256\" CoordinateGrid=\"True\" Top=\"0\" Bottom=\"0\" Left=\"0\" "
             "Right=\"0\">\r\n")
             .arg(2 * n);
  for (bool op : {true, false})
    for (int i = 0; i < n; ++i)
      xml += QStringLiteral(
                 "\t\t<Component GUID=\"{%1-0000-4000-8000-000000000001}\" "
                 "ProgID=\"QOV.OPCInput.1\" CLSID=\"{5A1C0101-7D3E-4B8A-9C21-0F5E3A6B7D01}\" "
                 "IsOperatorView=\"%2\" Caption=\"OPC_%3\" IsVisibleLable=\"%4\" IsDebug=\"False\" "
                 "IsVisibleAtRunTime=\"True\" m_sHelpString=\"OPC_%3\" Width=\"%5\" height=\"%6\" "
                 "Left=\"%7\" Top=\"%8\" SortIndex=\"0\" Items=\"ns=1;s=Device1.Item%3\" "
                 "Servers=\"urn:stendor:testpeer\" Hosts=\"%9\" Output=\"0\"/>\r\n")
                 .arg(i, 8, 16, QChar(u'0'))
                 .arg(op ? "True" : "False")
                 .arg(i)
                 .arg(op ? "False" : "True")
                 .arg(op ? 180 : 62)
                 .arg(op ? 40 : 52)
                 .arg((i % 50) * (op ? 190 : 100))
                 .arg(op ? (i / 50) * 50 : -(i / 50) * 80)
                 .arg(host);
  xml += QStringLiteral("\t</Page>\r\n</Project>\r\n");
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(xml.toUtf8()) > 0;
}

std::uint16_t freePort() {
  return static_cast<std::uint16_t>(42000 + (::getpid() % 8000));
}

void BM_OpcCpuPerValue(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  if (!QFile::exists(kPeerDir + "/node_modules/node-opcua/package.json")) {
    state.SkipWithError("the OPC UA test server is not installed (scripts/install-test-peer)");
    return;
  }
  QTemporaryDir scratch;
  const std::uint16_t port = freePort();
  const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
  const QString url = QStringLiteral("opc.tcp://") + host;
  Server server(items, port, scratch.path());
  if (!server.ready()) {
    state.SkipWithError("the OPC UA test server did not start");
    return;
  }
  const QString project = scratch.filePath("opc.sdx");
  writeOpcProject(project, items, host);
  const QList<QByteArray> home = {"STENDOR_HOME=" + QFile::encodeName(scratch.filePath("home"))};
  const QString program = QStringLiteral(STENDOR_EXECUTABLE);
  cpuSecondsOf(scratch.path(), {program, "--setup"}, scratch.filePath("setup.log"), home);
  auto programCpu = [&](int ms) {
    return cpuSecondsOf(scratch.path(), {program, "--run", project, "--for", QString::number(ms)},
                        scratch.filePath("program.log"), home);
  };
  // node-opcua's start-up varies too much from run to run for the difference of two runs: the
  // client is measured from 5 s to 15 s of one run, well after it subscribed.
  QString referenceLog = scratch.filePath("client.log");
  auto referenceCpu = [&] {
    return cpuSecondsWithin(
        kPeerDir, {"node", "client.js", url, QString::number(items), "16"}, referenceLog,
        {"XDG_CONFIG_HOME=" + QFile::encodeName(scratch.filePath("xdg"))}, 5000, 15000);
  };
  double ours = 0, reference = 0, values = 0;
  for (auto _ : state) {
    // The smaller of two measures each: the machine's other work only ever adds.
    ours = reference = 1e9;
    for (int round = 0; round < 2; ++round) {
      const double oursShort = programCpu(4000);
      ours = std::min(ours, programCpu(14000) - oursShort);
      reference = std::min(reference, referenceCpu());
    }
    const QByteArray out = readAll(referenceLog);
    const qsizetype at = out.indexOf("VALUES ");
    values = at < 0 ? 0 : out.mid(at + 7).trimmed().split('\n').front().toDouble();
  }
  // Every variable changes once a second; the reference's count over its 16 s shows that the
  // values came.
  const double perTen = items * 10.0;
  state.counters["program_ms_per_10s"] = ours * 1000;
  state.counters["reference_ms_per_10s"] = reference * 1000;
  state.counters["reference_values_per_s"] = values / 16;
  state.counters["program_us_per_value"] = ours * 1e6 / perTen;
  state.counters["reference_us_per_value"] = reference * 1e6 / perTen;
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_OpcCpuPerValue)->Arg(9000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
