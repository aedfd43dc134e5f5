#pragma once
// What a module's DllRegisterServer and DllUnregisterServer do with the classes it serves.

#include <QString>
#include <span>

#include "automation/hresult.h"
#include "platform/guid.h"

namespace automation {

struct ModuleClassInfo {
  const char* clsid;  // braced form
  const char* progId;
  const char* typeName;
};

// Registers every class under moduleFile: SELFREG_E_CLASS when one cannot be registered.
HRESULT registerModuleClasses(const QString& moduleFile, std::span<const ModuleClassInfo> classes);
HRESULT unregisterModuleClasses(std::span<const ModuleClassInfo> classes);

// The class of the list whose id equals clsid, or null.
const ModuleClassInfo* findModuleClass(std::span<const ModuleClassInfo> classes,
                                       const platform::Guid& clsid);

}  // namespace automation
