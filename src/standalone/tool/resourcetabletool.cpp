// stendor-resource-table FILE…: gives each program file the empty resource table a standalone
// build replaces. A file that already carries a valid table keeps it, so running this again (or
// after an install step rewrote the file) never adds a second one.

#include <cstdio>

#include "standalone/resourcetable/resourcetable.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: stendor-resource-table FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    standalone::ResourceSlot slot;
    if (standalone::findProjectResource(path, slot) == standalone::LookupStatus::Found) continue;
    if (standalone::replaceProjectResource(path, {}) != standalone::ReplaceStatus::Replaced) {
      std::fprintf(stderr, "stendor-resource-table: cannot write %s\n", argv[i]);
      status = 1;
    }
  }
  return status;
}
