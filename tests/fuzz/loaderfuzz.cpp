// Fuzz target for the project loader: any bytes as a project file must load without a crash.

#include <cstdint>

#include "fuzzhost.h"
#include "project/projectloader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzzsupport::FuzzHost& h = fuzzsupport::fuzzHost();
  const QString file = h.file("input.sdx");
  if (!h.write(file, data, size)) return 0;
  project::OpenProject(*h.frame, file);
  h.reset();
  return 0;
}
