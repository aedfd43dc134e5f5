// The component library and the project components pane.
//
// Goals: loading a library of 1 000 registered types in 20 groups (the registration checks
// included) ≤ 100 ms; the library pane's rebuild after a filter keystroke ≤ 20 ms; the project
// pane's rebuild for a project of 10 000 bundled components (both twins) ≤ 200 ms.

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "app/host.h"
#include "automation/classregistry.h"
#include "benchenvironment.h"
#include "panes/classview.h"
#include "panes/projectview.h"
#include "platform/stendorhome.h"
#include "project/common.h"
#include "project/library.h"
#include "project/projectloader.h"
#include "project/session.h"
#include "projectgenerator.h"

namespace {

bench::BenchEnvironment* g_environment = nullptr;
app::Host* g_host = nullptr;

// A folder with a description of 1 000 types in 20 groups, each registered with the basic
// module as its file.
QString largeLibraryFolder() {
  const QString folder = g_environment->filePath(QStringLiteral("largelibrary/"));
  // The description is written last, so finding it means this process has already registered the
  // types too; a second round would register the same ProgIDs again under new GUIDs.
  if (QFile::exists(folder + QStringLiteral("_LibInfo.xml"))) return folder;
  QDir().mkpath(folder);
  QFile(folder + QStringLiteral("_IgnoreInfo.inf")).open(QIODevice::WriteOnly);
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Library>\r\n";
  for (int g = 0; g < 20; ++g) {
    xml += QStringLiteral("\t<Page root=\"Группа %1\" icon=\"0\">\r\n").arg(g).toUtf8();
    for (int c = 0; c < 50; ++c) {
      // Numbers run on through the groups: g = 3 and c = 7 give 157, registered as QOV.Bench157.1,
      // and the last one is 999.
      const int n = g * 50 + c;
      const QString progId = QStringLiteral("QOV.Bench%1.1").arg(n);
      automation::classes::registerClass(platform::Guid::create(), progId, QStringLiteral("Bench"),
                                         QStringLiteral(STENDOR_BASIC_MODULE));
      // The first arg() replaces both places marked %1, the name and the help text; the ProgID
      // then goes into %2.
      xml += QStringLiteral(
                 "\t\t<Component name=\"Компонент %1\" ProgID=\"%2\">\r\n\t\t\t<Property "
                 "inOperate=\"True\" InDesign=\"True\" help=\"%1\"/>\r\n\t\t</Component>\r\n")
                 .arg(n)
                 .arg(progId)
                 .toUtf8();
    }
    xml += "\t</Page>\r\n";
  }
  xml += "</Library>\r\n";
  QFile f(folder + QStringLiteral("_LibInfo.xml"));
  if (f.open(QIODevice::WriteOnly)) f.write(xml);
  return folder;
}

void BM_LoadLibrary(benchmark::State& state) {
  const QString folder = largeLibraryFolder();
  project::Library library;
  // Each pass loads into the same object, so the count below also shows that a load replaces the
  // entries: adding them up would give 2 000 after two passes.
  for (auto _ : state) library.load(folder, {});
  if (library.count() != 1000) state.SkipWithError("not every entry loaded");
  state.counters["entries"] = library.count();
}
BENCHMARK(BM_LoadLibrary)->Unit(benchmark::kMillisecond);

void BM_LibraryFilter(benchmark::State& state) {
  project::library().load(largeLibraryFolder(), {});
  project::Session session;
  panes::CClassView pane(session);
  pane.rebuild();
  const char* filters[] = {"компонент 1", "компонент 12", "7", ""};
  int i = 0;
  for (auto _ : state) {
    // applyFilter() is called outright, so the filtering falls inside this pass whatever the
    // change of text sets off.
    pane.filterBox().setText(QString::fromUtf8(filters[i++ % 4]));
    pane.applyFilter();
  }
}
BENCHMARK(BM_LibraryFilter)->Unit(benchmark::kMillisecond);

void BM_ProjectPaneRebuild(benchmark::State& state) {
  const QString path = g_environment->filePath(QStringLiteral("basic-10000.sdx"));
  bench::writeBasicProject(path, 10000);
  // The shared library may still hold the generated types from the filter benchmark, so the
  // project's own description is loaded before the pane needs it.
  project::library().load(QStringLiteral(STENDOR_SOURCE_DIR "/data/scada/"), {});
  project::OpenProject(*g_host, path);
  // Events posted by the opening are delivered here, outside the timed loop.
  QCoreApplication::sendPostedEvents();
  panes::CClassView library(g_host->session());
  panes::CProjectView pane(g_host->session());
  for (auto _ : state) pane.rebuild(library.fullTree());
  state.counters["nodes"] = panes::nodeCount(pane.fullTree());
  // The benchmark library may call this function several times to settle the iteration count, so
  // the project is dropped at the end and each call opens it afresh.
  g_host->discardProject();
}
BENCHMARK(BM_ProjectPaneRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment(argc, argv, {STENDOR_SERVICES_MODULE, STENDOR_BASIC_MODULE});
  g_environment = &environment;
  // Declared after the environment, which owns the application object, the host is also destroyed
  // before it.
  app::Host host;
  if (!host.create()) return 1;
  g_host = &host;
  return bench::runBenchmarks(argc, argv);
}
