#include "support/testmodules.h"

#include "automation/classregistry.h"

namespace testsupport {

bool registerTestModules() {
  static const bool ok =
      automation::succeeded(
          automation::classes::registerModule(QStringLiteral(STENDOR_SERVICES_MODULE))) &&
      automation::succeeded(
          automation::classes::registerModule(QStringLiteral(STENDOR_TEST_MODULE)));
  return ok;
}

QString testDataFolder() {
  return QStringLiteral(STENDOR_TEST_DATA);
}

}  // namespace testsupport
