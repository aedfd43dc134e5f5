/*
 * Registers the three modules inside a function-local static, stopping at the first failure, so
 * later calls return the first result and register nothing again.
 */
#include "support/testmodules.h"

#include "automation/classregistry.h"

namespace testsupport {

bool registerTestModules() {
  static const bool ok = [] {
    for (const char* file : {STENDOR_SERVICES_MODULE, STENDOR_TEST_MODULE, STENDOR_BASIC_MODULE})
      if (automation::failed(automation::classes::registerModule(QString::fromUtf8(file))))
        return false;
    return true;
  }();
  return ok;
}

QString testDataFolder() {
  return QStringLiteral(STENDOR_TEST_DATA);
}

}  // namespace testsupport
