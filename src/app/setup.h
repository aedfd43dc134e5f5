#pragma once
// Setting up an installation under STENDOR_HOME: the folders, the registration of every bundled
// component module, the machine-wide key and the bundled library files.

#include <QString>
#include <QStringList>

namespace app {

struct SetupResult {
  bool ok = true;
  QStringList registered;  // module files registered
  QStringList failures;    // one line per module that refused
};

// moduleFolder and dataFolder default to the folders beside the program (../modules,
// ../share/stendor). Library files already in the working folder are kept.
SetupResult runSetup(const QString& moduleFolder = {}, const QString& dataFolder = {});

// Registers every module of the folder (default: the bundled one) as an installer would; modules
// already registered to the same file leave the registry untouched.
SetupResult registerBundledModules(const QString& moduleFolder = {});

QString bundledModuleFolder();
QString bundledDataFolder();

}  // namespace app
