// The OPC client's workers: a thread per host, but no more than the cap, and a thread the system
// refuses is journalled instead of ending the program.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include <atomic>

#include "opc/journaltexts.h"
#include "opc/opcclient.h"
#include "project/session.h"

namespace opc {
namespace {

// Components naming `hosts` different hosts, each refusing connections (nothing listens there).
std::vector<OpcComponent> componentsOnHosts(int hosts) {
  std::vector<OpcComponent> components;
  for (int h = 0; h < hosts; ++h)
    components.push_back({static_cast<platform::HWND>(h + 1),
                          QStringLiteral("127.0.0.1:%1").arg(1 + h % 1000) +
                              (h >= 1000 ? QStringLiteral("/%1").arg(h) : QString()),
                          QStringLiteral("S"), QStringLiteral("ns=1;s=T"), false});
  return components;
}

struct Journal {
  QStringList lines;
  int started() const {
    return static_cast<int>(lines.filter(QStringLiteral("Запускаю поток OPC")).size());
  }
  QStringList errors() const { return lines.filter(QStringLiteral("не опрашиваются")); }
};

// The components above have no records: what a stop hands over goes nowhere.
struct NoRecords {
  project::Session session;
  WindowSink sink{session.common()};
};

WorkerOptions quickOptions() {
  WorkerOptions o;
  o.stopGraceMs = 50;
  o.client.connectTimeoutMs = 200;
  return o;
}

TEST(OpcWorkers, NoMoreWorkersThanTheCapAndAFailedThreadStartIsJournalled) {
  const struct {
    const char* name;
    int maxWorkers, threadsGiven;  // the starter gives this many threads, then refuses
    int started;
    const char* error;
  } cases[] = {
      {"within the cap", 8, 100, 5, nullptr},
      {"over the cap", 3, 100, 3, "Потоков OPC не больше 3: узлы с 127.0.0.1:4 (2 из 5)"},
      {"the system refuses the third thread", 8, 2, 2,
       "Не удалось запустить поток OPC для 127.0.0.1:3: узлы с него (3 из 5)"},
      {"the system refuses every thread", 8, 0, 0,
       "Не удалось запустить поток OPC для 127.0.0.1:1: узлы с него (5 из 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> given{0};
    WorkerOptions options = quickOptions();
    options.maxWorkers = c.maxWorkers;
    // The closing thread of the stop asks too: refused, the stop closes the workers itself.
    options.startThread = [&given, &c](std::thread& thread, std::function<void()> run) {
      return given++ < c.threadsGiven && startSystemThread(thread, std::move(run));
    };
    Journal journal;
    {
      NoRecords none;
      OpcClient client(options);
      client.start(
          componentsOnHosts(5),
          [&journal](int, std::uint32_t, const QString& text) { journal.lines << text; }, [] {},
          none.sink);
      EXPECT_EQ(journal.started(), c.started);
      EXPECT_EQ(client.running(), c.started > 0);
      client.stop(none.sink);
      EXPECT_FALSE(client.running());
    }
    const QStringList errors = journal.errors();
    if (!c.error) {
      EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    } else {
      ASSERT_EQ(errors.size(), 1) << journal.lines.join(u'\n').toStdString();
      EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(c.error))) << errors[0].toStdString();
    }
  }
}

// 3 000 hosts under a limit the process runs into: std::thread threw, and the program aborted.
TEST(OpcWorkers, ThreadsTheSystemRefusesEndNoProgram) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limit allows";
#endif
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for a few thread stacks (8 MiB each) beyond what the process holds now.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) _exit(3);
    const unsigned long long pages = statm.readAll().split(' ').value(0).toULongLong();
    const rlim_t bytes =
        pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + (48u << 20);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    WorkerOptions options = quickOptions();
    options.maxWorkers = 3000;
    QStringList lines;
    NoRecords none;
    OpcClient client(options);
    client.start(
        componentsOnHosts(3000),
        [&lines](int, std::uint32_t, const QString& text) { lines << text; }, [] {}, none.sink);
    const bool refused = !lines.filter(QStringLiteral("Не удалось запустить поток OPC")).isEmpty();
    client.stop(none.sink);
    _exit(refused ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace opc
