#include "runtime/watchhook.h"

namespace runtime {
namespace {
std::function<void(int)>& refreshHook() {
  static std::function<void(int)> f;
  return f;
}
std::function<void(int)>& removeHook() {
  static std::function<void(int)> f;
  return f;
}
ContactValueObserver& valueObserver() {
  static ContactValueObserver f;
  return f;
}
}  // namespace

void setWatchRefresh(std::function<void(int record)> refresh) {
  refreshHook() = std::move(refresh);
}
void watchRefresh(int record) {
  if (refreshHook()) refreshHook()(record);
}

void setWatchRemove(std::function<void(int record)> remove) {
  removeHook() = std::move(remove);
}
void watchRemove(int record) {
  if (removeHook()) removeHook()(record);
}

void setContactValueObserver(ContactValueObserver observer) {
  valueObserver() = std::move(observer);
}
void observeContactValue(int record, automation::DISPID kind, int contact,
                         const automation::Variant& value) {
  if (valueObserver()) valueObserver()(record, kind, contact, value);
}

}  // namespace runtime
