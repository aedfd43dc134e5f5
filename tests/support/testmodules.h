#pragma once
// Registers the service controls, the test components and the basic components in the test's
// registry.

#include <QString>

namespace testsupport {

// Once per process; false when a registration failed.
bool registerTestModules();
QString testDataFolder();

}  // namespace testsupport
