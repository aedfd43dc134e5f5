#pragma once
// The OPC input's members 9, 10 and 15 as direct calls, for the OPC client, which hands over
// thousands of values a second: no argument variants, no member looked up by dispid, no copies
// of the item and server lists to see that they are not empty. A control offers it by deriving
// from it; the client finds it with dynamic_cast and otherwise invokes the members.

#include <cstdint>

#include "automation/variant.h"

namespace automation {

class IOpcValueTarget {
 public:
  // Properties 9 (items) and 10 (servers) are both not empty.
  virtual bool namesItemsAndServers() const = 0;
  // Method 15: a value and its quality.
  virtual void takeOpcValue(const Variant& value, std::uint16_t quality) = 0;

 protected:
  ~IOpcValueTarget() = default;
};

}  // namespace automation
