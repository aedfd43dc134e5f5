#pragma once
// Type information of a dispatch interface: its functions and variables in declaration order.

#include <QString>
#include <vector>

#include "automation/hresult.h"
#include "automation/variant.h"
#include "platform/guid.h"

namespace automation {

enum class InvokeKind { Method = 1, PropertyGet = 2, PropertyPut = 4 };

struct FuncDesc {
  QString name;
  DISPID dispid = 0;
  InvokeKind kind = InvokeKind::Method;
  std::vector<VARTYPE> params;  // VT_BYREF marks a by-reference parameter
  VARTYPE returnType = VT_EMPTY;
  QString helpString;
};

// A property of the dispatch interface.
struct VarDesc {
  QString name;
  DISPID dispid = 0;
  VARTYPE vt = VT_EMPTY;
  QString helpString;
};

struct TypeInfo {
  platform::Guid guid;
  QString name;
  QString helpString;
  std::vector<FuncDesc> funcs;
  std::vector<VarDesc> vars;
};

// The dispid of the property or function with this name (compared without case), as
// GetIDsOfNames finds it; DISP_E_UNKNOWNNAME when there is none.
inline HRESULT dispidOfName(const TypeInfo& info, const QString& name, DISPID* dispid) {
  for (const auto& v : info.vars)
    if (v.name.compare(name, Qt::CaseInsensitive) == 0) return *dispid = v.dispid, S_OK;
  for (const auto& f : info.funcs)
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) return *dispid = f.dispid, S_OK;
  return DISP_E_UNKNOWNNAME;
}

}  // namespace automation
