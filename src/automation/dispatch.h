#pragma once
// The dispatch interface: members invoked by dispid with positional, explicitly typed arguments.

#include <QString>
#include <span>

#include "automation/hresult.h"
#include "automation/typeinfo.h"
#include "automation/variant.h"

namespace automation {

// Implemented by every scriptable object. args are in declaration order (first parameter
// first); a by-reference argument is written through. A failing member returns a failure code
// (DISP_E_EXCEPTION for a raised automation exception) and never throws.
// The object is owned by whoever created it; pointers to it are valid while its window lives.
class IDispatch {
 public:
  virtual HRESULT invoke(DISPID dispid, InvokeKind kind, std::span<Variant> args,
                         Variant* result) = 0;
  virtual HRESULT getIdOfName(const QString& name, DISPID* dispid) = 0;
  // Type information number 0; null when the object offers none.
  virtual const TypeInfo* typeInfo() = 0;

 protected:
  ~IDispatch() = default;
};

}  // namespace automation
