#pragma once
// The journal: method 1 (level, code, text) appends one line to config/journal.log.

#include "automation/widgets/controlbase.h"

namespace services {

class JournalControl : public automation::ControlBase {
 public:
  JournalControl(const platform::Guid& clsid, const automation::ControlCreateParams& params);

 private:
  void write(int level, unsigned code, const QString& text);
};

}  // namespace services
