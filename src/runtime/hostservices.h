#pragma once
// What the views reach of the main frame's service controls: the data server and the unit
// controls (by child id), and its journal. The main frame installs them; without it every call
// answers −101 and journal entries are dropped.

#include <cstdint>
#include <initializer_list>

#include "automation/variant.h"

namespace automation {
class IDispatch;
}

namespace runtime {

class HostServices {
 public:
  virtual ~HostServices() = default;
  // The data server's dispatch interface while its window exists, else null.
  virtual automation::IDispatch* dataServer() = 0;
  // A unit control or unit client by child id (33992 … 33998) while its window exists, else null.
  virtual automation::IDispatch* unit(int childId) = 0;
  // One journal entry; a host without a journal drops it.
  virtual void journal(int level, std::uint32_t code, const QString& text) {
    (void)level, (void)code, (void)text;
  }
};

void setHostServices(HostServices* services);
HostServices* hostServices();

// Data-server calls as the host makes them: −101 (−101.0, "") without a data server.
std::int32_t dataServerInt(int dispid, std::initializer_list<automation::Variant> args = {});
float dataServerReal(int dispid, std::initializer_list<automation::Variant> args = {});
QString dataServerText(int dispid, std::initializer_list<automation::Variant> args = {});

}  // namespace runtime
