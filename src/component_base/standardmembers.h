#pragma once
// The standard interface of every component as one table: each member's dispid, name, type,
// behaviour and help. The type information, property reads and writes and method calls are all
// served from it, so they cannot disagree.

#include <span>
#include <vector>

#include "automation/typeinfo.h"

namespace component_base {

class CQovBasicOle;

struct StandardMember {
  using Getter = automation::Variant (*)(CQovBasicOle&);
  // Receives the value already converted to the property's type.
  using Setter = void (*)(CQovBasicOle&, const automation::Variant&);
  // Receives the caller's arguments unconverted (the count is checked against `params`).
  using Method = automation::HRESULT (*)(CQovBasicOle&, std::span<automation::Variant>,
                                         automation::Variant& result);

  automation::DISPID dispid = 0;
  const char* name = "";
  automation::VARTYPE type = automation::VT_EMPTY;  // the property's type, or the return type
  std::vector<automation::VARTYPE> params;          // methods only
  Getter get = nullptr;
  Setter put = nullptr;
  Method call = nullptr;  // set for methods, null for properties
  const char* help = "";
};

// The member with this dispid, or null when the standard interface has none.
const StandardMember* findStandardMember(automation::DISPID dispid);

// The standard interface as type information: properties, then methods, each in dispid order.
const automation::TypeInfo& standardTypeInfo();

// Serves one call of a standard member on a component.
automation::HRESULT invokeStandardMember(CQovBasicOle& component, const StandardMember& member,
                                         automation::InvokeKind kind,
                                         std::span<automation::Variant> args,
                                         automation::Variant* result);

}  // namespace component_base
