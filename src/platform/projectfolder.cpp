#include "platform/projectfolder.h"

namespace platform {

namespace {
// The user-interface thread sets and reads it (the loader, the components it runs).
QString& folder() {
  static QString value;
  return value;
}
}  // namespace

QString projectFolder() {
  return folder();
}

void setProjectFolder(const QString& value) {
  folder() = value;
  while (folder().size() > 1 && folder().endsWith(u'/')) folder().chop(1);
}

}  // namespace platform
