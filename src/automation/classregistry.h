#pragma once
// The class registry: ProgID <-> CLSID and CLSID -> module file, kept in the registry store, and
// the loading of component modules (each file loaded once, never unloaded while the process runs).

#include <QString>
#include <optional>

#include "automation/control.h"
#include "automation/hresult.h"
#include "platform/guid.h"

namespace automation::classes {

// Writes "<ProgID>\CLSID", "CLSID\{…}" (type name), "CLSID\{…}\ProgID" and
// "CLSID\{…}\InprocServer32" (default value = module file).
HRESULT registerClass(const platform::Guid& clsid, const QString& progId, const QString& typeName,
                      const QString& moduleFile);
HRESULT unregisterClass(const platform::Guid& clsid, const QString& progId);

// REGDB_E_CLASSNOTREG / CO_E_CLASSSTRING when the ProgID names no registered class.
HRESULT clsidFromProgId(const QString& progId, platform::Guid* clsid);
std::optional<QString> progIdFromClsid(const platform::Guid& clsid);
std::optional<QString> moduleFileOfClass(const platform::Guid& clsid);

// Loads the class's module if needed and asks it for the class object.
// REGDB_E_CLASSNOTREG: no registration; CO_E_DLLNOTFOUND: the module file cannot be loaded;
// CLASS_E_CLASSNOTAVAILABLE: the module does not serve the class.
HRESULT getClassObject(const platform::Guid& clsid, IClassFactory** factory);

// Loads the module file if needed and resolves one of its exported entry points; null when the
// file cannot be loaded or does not export it.
void* resolveModuleEntry(const QString& moduleFile, const char* entry);

// Loads a module file and calls its DllRegisterServer / DllUnregisterServer.
HRESULT registerModule(const QString& moduleFile);
HRESULT unregisterModule(const QString& moduleFile);

// Forgets cached class objects (after the registry was switched to another folder).
void resetCache();

}  // namespace automation::classes
