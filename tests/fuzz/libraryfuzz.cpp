// Fuzz target for the component library files: any bytes as the library description and as the
// ignore list are read, registered entries looked up and kept, without a crash.

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>

#include "fuzzhost.h"
#include "project/library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzzsupport::FuzzHost& h = fuzzsupport::fuzzHost();
  const QString folder = h.file("library") + u'/';
  static const bool made = QDir().mkpath(folder);
  if (!made || !h.write(folder + QStringLiteral("_LibInfo.xml"), data, size) ||
      !h.write(folder + QStringLiteral("_IgnoreInfo.inf"), data, size))
    return 0;
  project::Library library;
  library.load(folder, [](int, std::uint32_t, const QString&) {});
  for (const project::LibraryEntry& e : library.entries()) {
    library.findByProgId(e.progId);
    library.entriesOfGroup(e.group);
  }
  project::isIgnored(QStringLiteral("QOV.TestBlock.1"));
  h.reset();
  return 0;
}
