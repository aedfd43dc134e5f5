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
// ../share/stendor). The library files and help pages are installed with installBundledFile.
SetupResult runSetup(const QString& moduleFolder = {}, const QString& dataFolder = {});

// Installs a bundled file into the working folder: a missing file is copied; a file the user has
// not changed since the last setup (it equals `pristine`, the copy the last setup installed)
// follows a newer bundled version; a file the user changed, or one whose origin is unknown, stays.
void installBundledFile(const QString& source, const QString& target, const QString& pristine);

// Registers every module of the folder (default: the bundled one) as an installer would; modules
// already registered to the same file leave the registry untouched.
SetupResult registerBundledModules(const QString& moduleFolder = {});

QString bundledModuleFolder();
QString bundledDataFolder();

}  // namespace app
