#pragma once
// One running copy per standalone program: a lock named after the executable's file name.

#include <QLockFile>
#include <QString>
#include <memory>

namespace app {

class SingleInstance {
 public:
  // The main program ("stendor") is never limited; any other name may run once per user.
  static bool isLimited(const QString& executableName);
  // True when this process holds the lock (kept until the object goes away).
  bool acquire(const QString& executableName);

 private:
  std::unique_ptr<QLockFile> m_lock;
};

}  // namespace app
