#pragma once
// A measuring-unit client with no hardware behind it: it accepts every call the host makes and
// keeps a log of them (member 900 answers it, one call per line). Called on the user-interface
// thread only.

#include <QStringList>

#include "automation/widgets/controlbase.h"

namespace services {

class UnitControl : public automation::ControlBase {
 public:
  UnitControl(const platform::Guid& clsid, const automation::ControlCreateParams& params);

 private:
  QStringList m_calls;
};

}  // namespace services
