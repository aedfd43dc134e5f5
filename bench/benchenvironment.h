#pragma once
// What every project benchmark starts with: the offscreen platform, a fresh STENDOR_HOME in a
// temporary folder, headless mode, the application object and the registered modules.

#include <QApplication>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

namespace bench {

class BenchEnvironment {
 public:
  BenchEnvironment(int& argc, char** argv, std::initializer_list<const char*> modules);
  QString filePath(const QString& name) const { return m_home.filePath(name); }

 private:
  QTemporaryDir m_home;  // before the application: the folders are read from it
  std::unique_ptr<QApplication> m_app;
};

// Runs the benchmarks named on the command line.
int runBenchmarks(int& argc, char** argv);

}  // namespace bench
