/*
 * Turns a module's table of classes and factories into its exported functions, through macros that
 * expand in the module's own source. The exports that deal with classes fetch the table anew from
 * moduleClasses on each call: registration passes on the ids and names, while DllGetClassObject
 * searches for a factory. moduleClasses must be declared before the macro is used, and since the
 * exported names are fixed, a module can expand them only once.
 */
#pragma once
// The five entry points of a component module, defined once from the module's class table.
//
//   const automation::ModuleClassEntry* moduleClasses(std::size_t* count);  // defined by the
//   module STENDOR_DEFINE_MODULE_EXPORTS("QOV.X.1", "Name", 1, 0)
//
// A module that carries icons puts them in its Qt resources as ":/moduleicons/<ProgID>.png" and
// adds STENDOR_DEFINE_MODULE_ICONS() to export them as "ModuleIcon".

#include <QFile>
#include <span>

#include "automation/moduleapi.h"
#include "automation/moduleregistration.h"

namespace automation {

// Pairs the texts that registration needs with the factory handed out for the same class. Callers
// get the pointer as it stands, so the factory has to outlive their use of it.
struct ModuleClassEntry {
  ModuleClassInfo info;
  IClassFactory* factory;
};

inline HRESULT getModuleClassObject(std::span<const ModuleClassEntry> entries,
                                    const platform::Guid* clsid, IClassFactory** factory) {
  if (!clsid || !factory) return E_POINTER;
  // The search runs in table order and stops at the first match, so a second entry with the same
  // id would never be reached.
  for (const ModuleClassEntry& e : entries) {
    if (platform::Guid::parse(QString::fromLatin1(e.info.clsid)) == *clsid) {
      *factory = e.factory;
      return S_OK;
    }
  }
  // On a miss *factory is left as it was, so the caller must test the result before using the
  // pointer.
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Copies the three pointers of each entry, not the characters, so the texts in the module's table
// must outlive the returned list.
inline std::vector<ModuleClassInfo> moduleClassInfos(std::span<const ModuleClassEntry> entries) {
  std::vector<ModuleClassInfo> infos;
  for (const ModuleClassEntry& e : entries) infos.push_back(e.info);
  return infos;
}

}  // namespace automation

// Passes a condition that is always true, so DllRegisterServer goes straight to registering. It
// gives its own address to moduleFileOf, so the path looked up is that of the module holding the
// expansion, not the host's. DllCanUnloadNow always answers S_FALSE, which asks the caller to keep
// the module loaded, as the factories it handed out need. GetCompInfo skips null pointers, so a
// caller can ask for just some of the four values. PROGID and NAME go into QStringLiteral and so
// must be string literals.
#define STENDOR_DEFINE_MODULE_EXPORTS(PROGID, NAME, FIRST, SECOND) \
  STENDOR_DEFINE_MODULE_EXPORTS_WHEN(PROGID, NAME, FIRST, SECOND, [] { return true; })

// As above, for a module whose classes work only where something outside it is installed:
// DllRegisterServer registers them while AVAILABLE() is true and removes their registration
// otherwise, so a lookup of the class tells whether it can work.
#define STENDOR_DEFINE_MODULE_EXPORTS_WHEN(PROGID, NAME, FIRST, SECOND, AVAILABLE)      \
  static std::span<const automation::ModuleClassEntry> stendorModuleEntries() {         \
    std::size_t count = 0;                                                              \
    const automation::ModuleClassEntry* entries = moduleClasses(&count);                \
    return {entries, count};                                                            \
  }                                                                                     \
  STENDOR_MODULE_EXPORT automation::HRESULT DllRegisterServer() {                       \
    if (!(AVAILABLE)())                                                                 \
      return automation::unregisterModuleClasses(                                       \
          automation::moduleClassInfos(stendorModuleEntries()));                        \
    return automation::registerModuleClasses(                                           \
        automation::moduleFileOf(reinterpret_cast<const void*>(&DllRegisterServer)),    \
        automation::moduleClassInfos(stendorModuleEntries()));                          \
  }                                                                                     \
  STENDOR_MODULE_EXPORT automation::HRESULT DllUnregisterServer() {                     \
    return automation::unregisterModuleClasses(                                         \
        automation::moduleClassInfos(stendorModuleEntries()));                          \
  }                                                                                     \
  STENDOR_MODULE_EXPORT automation::HRESULT DllGetClassObject(                          \
      const platform::Guid* clsid, automation::IClassFactory** factory) {               \
    return automation::getModuleClassObject(stendorModuleEntries(), clsid, factory);    \
  }                                                                                     \
  STENDOR_MODULE_EXPORT automation::HRESULT DllCanUnloadNow() {                         \
    return automation::S_FALSE;                                                         \
  }                                                                                     \
  STENDOR_MODULE_EXPORT automation::HRESULT GetCompInfo(QString* progId, QString* name, \
                                                        int* first, int* second) {      \
    if (progId) *progId = QStringLiteral(PROGID);                                       \
    if (name) *name = QStringLiteral(NAME);                                             \
    if (first) *first = FIRST;                                                          \
    if (second) *second = SECOND;                                                       \
    return 0;                                                                           \
  }

// The ProgID goes into the resource path unchanged, so "QOV.X.1" is looked for as
// ":/moduleicons/QOV.X.1.png" and the spelling must match in case too. When the file cannot be
// opened, *imageBytes is left untouched.
#define STENDOR_DEFINE_MODULE_ICONS()                                                     \
  STENDOR_MODULE_EXPORT automation::HRESULT ModuleIcon(const QString* progId,             \
                                                       QByteArray* imageBytes) {          \
    if (!progId || !imageBytes) return automation::E_POINTER;                             \
    QFile file(QStringLiteral(":/moduleicons/") + *progId + QStringLiteral(".png"));     \
    if (!file.open(QIODevice::ReadOnly)) return automation::S_FALSE;                      \
    *imageBytes = file.readAll();                                                         \
    return automation::S_OK;                                                              \
  }
