/*
 * Looks an icon up in a cache keyed by ProgID and, on a miss, asks the class's module and stores
 * the answer, empty ones included.
 */
#include "automation/moduleicons.h"

#include <map>
#include <mutex>

#include "automation/classregistry.h"
#include "automation/moduleapi.h"

namespace automation::classes {

QByteArray moduleIcon(const platform::Guid& clsid, const QString& progId) {
  static std::mutex mutex;
  static std::map<QString, QByteArray> cache;
  {
    std::lock_guard lock(mutex);
    auto it = cache.find(progId);
    if (it != cache.end()) return it->second;
  }
  // The module is called without the lock held, so two threads may both ask; emplace then keeps
  // the first answer.
  QByteArray bytes;
  const QString file = moduleFileOfClass(clsid).value_or(QString());
  if (!file.isEmpty()) {
    auto fn = reinterpret_cast<ModuleIconFn>(resolveModuleEntry(file, "ModuleIcon"));
    // Drops whatever the module wrote before reporting anything but S_OK.
    if (fn && fn(&progId, &bytes) != S_OK) bytes.clear();
  }
  std::lock_guard lock(mutex);
  cache.emplace(progId, bytes);
  return bytes;
}

}  // namespace automation::classes
