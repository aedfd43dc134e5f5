/*
 * Builds each path as text from the current home folder, caching nothing and creating nothing on
 * disk. The folder functions keep the trailing "/", so a file name can be appended directly.
 */
#include "platform/stendorhome.h"

#include <QDir>

namespace platform {

QString stendorHome() {
  QString home = qEnvironmentVariable("STENDOR_HOME");
  // A variable that is set but empty counts as unset.
  if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share/stendor");
  if (!home.endsWith(u'/')) home += u'/';
  return home;
}

QString registryFolder() {
  return stendorHome() + QStringLiteral("registry/");
}
QString workingFolder() {
  return stendorHome() + QStringLiteral("scada/");
}
QString configFolder() {
  return stendorHome() + QStringLiteral("config/");
}
QString projectBaseFolder() {
  return stendorHome() + QStringLiteral("Projects/");
}
QString profileFile() {
  return stendorHome() + QStringLiteral("QOV/Stendor.conf");
}

}  // namespace platform
