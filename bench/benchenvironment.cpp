/*
 * Prepares the process so that project code can run without a display or a user's own settings,
 * then passes control to Google Benchmark.
 */
#include "benchenvironment.h"

#include <benchmark/benchmark.h>

#include "automation/classregistry.h"
#include "platform/registrystore.h"
#include "platform/runmode.h"

namespace bench {

BenchEnvironment::BenchEnvironment(int& argc, char** argv,
                                   std::initializer_list<const char*> modules) {
  // Qt reads this when the application object is constructed, so it has to be set first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("STENDOR_HOME", m_home.path().toUtf8());
  platform::registry::resetCache();
  platform::setHeadless(true);
  m_app = std::make_unique<QApplication>(argc, argv);
  for (const char* module : modules) automation::classes::registerModule(QString::fromUtf8(module));
}

int runBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
