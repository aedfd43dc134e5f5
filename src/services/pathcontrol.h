#pragma once
// The path service: method 6 answers the folder for a key, method 5 proposes a save-as name.
// Called on the user-interface thread only.

#include "automation/widgets/controlbase.h"

namespace services {

class PathControl : public automation::ControlBase {
 public:
  PathControl(const platform::Guid& clsid, const automation::ControlCreateParams& params);

  static QString folderFor(const QString& key);
  static QString proposeFileName(const QString& folder, const QString& fileName);
};

}  // namespace services
