#pragma once
// Registers the service controls and the test component module in the test's registry.

#include <QString>

namespace testsupport {

// Both modules, once per process; false when a registration failed.
bool registerTestModules();
QString testDataFolder();

}  // namespace testsupport
