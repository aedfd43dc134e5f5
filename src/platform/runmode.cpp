/*
 * Holds one process-wide flag, false until set; being atomic, it needs no lock.
 */
#include "platform/runmode.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<bool> g_headless{false};
}

void setHeadless(bool headless) {
  g_headless = headless;
}
bool isHeadless() {
  return g_headless;
}

}  // namespace platform
