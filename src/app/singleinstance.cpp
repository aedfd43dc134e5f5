#include "app/singleinstance.h"

#include <QDir>

namespace app {

bool SingleInstance::isLimited(const QString& executableName) {
  return executableName != u"stendor";
}

bool SingleInstance::acquire(const QString& executableName) {
  m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(
      QStringLiteral("stendor-instance-") + executableName + QStringLiteral(".lock")));
  m_lock->setStaleLockTime(0);  // a crashed copy's lock is taken over once its process is gone
  return m_lock->tryLock(0);
}

}  // namespace app
