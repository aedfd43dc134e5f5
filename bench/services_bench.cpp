// What the idle program does many times a second: the server watch's close poll (member 27) and the
// command states' profile reads, each against what it cost before (a file test, a settings file
// opened per read); and journal lines, distinct and in a run of repeats.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "automation/classregistry.h"
#include "automation/controlsite.h"
#include "automation/dispatchcall.h"
#include "benchenvironment.h"
#include "platform/profile.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"
#include "platform/stendorhome.h"
#include "platform/widgets/window.h"

using namespace automation;

namespace {

platform::Window* g_parent = nullptr;

std::unique_ptr<ControlSite> createService(const char* clsid, int childId) {
  ControlCreateParams p;
  p.parent = g_parent->handle();
  p.controlId = childId;
  p.visible = false;
  auto site = std::make_unique<ControlSite>();
  if (failed(site->create(*platform::Guid::parse(QString::fromLatin1(clsid)), p))) return {};
  return site;
}

void BM_ServerWatchPoll(benchmark::State& state) {
  const auto server = createService("{F563E0CD-C570-411B-BE7E-8C45A1702895}", 33999);
  if (!server) return state.SkipWithError("no data server");
  for (auto _ : state) {
    Variant r;
    invokeMethod(server->dispatch(), 27, {Variant::i4(0)}, &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ServerWatchPoll);

// The poll's former answer: a test of the request file on every call.
void BM_ServerWatchPollByFileTest(benchmark::State& state) {
  const QString request = platform::configFolder() + QStringLiteral("srv-close-request");
  for (auto _ : state) benchmark::DoNotOptimize(QFile::exists(request));
}
BENCHMARK(BM_ServerWatchPollByFileTest);

const QString kSettings = QString::fromLatin1(platform::profile::kSettingsSection);

void BM_ProfileRead(benchmark::State& state) {
  platform::profile::writeInt(kSettings, QStringLiteral("ApplicationLook"), 212);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        platform::profile::getInt(kSettings, QStringLiteral("ApplicationLook"), 215));
}
BENCHMARK(BM_ProfileRead);

// The profile's former read: a settings object per call, which looks at the file each time.
void BM_ProfileReadThroughSettingsFile(benchmark::State& state) {
  for (auto _ : state) {
    QSettings s(platform::profileFile(), QSettings::IniFormat);
    benchmark::DoNotOptimize(s.value(kSettings + QStringLiteral("/ApplicationLook")).toInt());
  }
}
BENCHMARK(BM_ProfileReadThroughSettingsFile);

void journalLines(benchmark::State& state, bool repeated) {
  auto journal = createService("{D1394A2C-0FEB-46AC-8058-B7B2BCD1AC5E}", 0);
  if (!journal) return state.SkipWithError("no journal");
  int n = 0;
  for (auto _ : state) {
    const QString text = repeated ? QStringLiteral("Компонент не зарегистрирован")
                                  : QStringLiteral("Компонент %1").arg(++n);
    invokeMethod(
        journal->dispatch(), 1,
        {Variant::i4(2), Variant::i4(static_cast<std::int32_t>(0xC0020008)), Variant::text(text)});
  }
  journal.reset();
  QFile::remove(platform::configFolder() + QStringLiteral("journal.log"));
}

void BM_JournalDistinctEntries(benchmark::State& state) {
  journalLines(state, false);
}
BENCHMARK(BM_JournalDistinctEntries);

void BM_JournalRepeatedEntry(benchmark::State& state) {
  journalLines(state, true);
}
BENCHMARK(BM_JournalRepeatedEntry);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {});
  // As on a desktop: the journal writes its file and echoes nothing.
  platform::setHeadless(false);
  if (failed(classes::registerModule(QStringLiteral(STENDOR_SERVICES_MODULE)))) return 1;
  platform::Window parent;
  g_parent = &parent;
  return bench::runBenchmarks(argc, argv);
}
