#include "runtime/watchhook.h"

namespace runtime {
namespace {
std::function<void(int)>& hook() {
  static std::function<void(int)> f;
  return f;
}
}  // namespace

void setWatchRefresh(std::function<void(int record)> refresh) {
  hook() = std::move(refresh);
}
void watchRefresh(int record) {
  if (hook()) hook()(record);
}

}  // namespace runtime
