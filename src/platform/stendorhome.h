#pragma once
// The one folder under which everything a run writes lives.

#include <QString>

namespace platform {

// STENDOR_HOME, or ~/.local/share/stendor when it is unset; always ends with "/".
// Read from the environment on every call, so tests can point it at a fresh folder.
QString stendorHome();

// The folders below it: "registry/", "scada/", "config/", "Projects/".
QString registryFolder();
QString workingFolder();
QString configFolder();
QString projectBaseFolder();

// The user profile file ("QOV/Stendor").
QString profileFile();

}  // namespace platform
