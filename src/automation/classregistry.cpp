/*
 * Turns a class id into a class factory and maintains the registry entries that make this
 * possible. getClassObject looks in the factory cache first; on a miss it reads the module path
 * from the registry, loads that file through loadModule and asks its DllGetClassObject. g_mutex
 * guards both the module table and the factory cache, so each access to either must hold it.
 * Registration entry points run with the mutex released, because they come back into the functions
 * here.
 */
#include "automation/classregistry.h"

#include <dlfcn.h>
#include <QFileInfo>
#include <QLibrary>
#include <map>
#include <mutex>
#include <unordered_map>

#include "automation/moduleapi.h"
#include "platform/registrystore.h"

namespace automation {

// dladdr finds the loaded file whose mapping contains the address and returns 0 if there is none,
// which gives an empty string here. The name it reports can be relative, so it is made absolute.
QString moduleFileOf(const void* addressInModule) {
  Dl_info info{};
  if (dladdr(addressInModule, &info) == 0 || !info.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

namespace classes {
namespace {

using platform::registry::Hive;

std::mutex g_mutex;
// By absolute file. Modules are never unloaded, and the table is never destroyed either: a module's
// code may run until the process ends (static destructors included).
std::map<QString, QLibrary*>& g_modules = *new std::map<QString, QLibrary*>;
// Borrowed pointers: nothing here deletes a factory. They stay usable because the module behind
// them is never unloaded.
std::unordered_map<platform::Guid, IClassFactory*> g_factories;

QString clsidKey(const platform::Guid& clsid) {
  return QStringLiteral("CLSID\\") + clsid.toString();
}

// Loads (once) and returns the module, or null. Call with g_mutex held.
QLibrary* loadModule(const QString& file) {
  // The absolute path is the key, so a relative and a full spelling of one file share a single
  // entry.
  const QString path = QFileInfo(file).absoluteFilePath();
  auto it = g_modules.find(path);
  if (it != g_modules.end()) return it->second;
  auto* lib = new QLibrary(path);
  // A failed load is not remembered, so a later call tries the file again.
  if (!lib->load()) {
    delete lib;
    return nullptr;
  }
  g_modules.emplace(path, lib);
  return lib;
}

HRESULT callRegistration(const QString& moduleFile, const char* entry) {
  DllRegisterServerFn fn = nullptr;
  {
    std::lock_guard lock(g_mutex);
    QLibrary* lib = loadModule(moduleFile);
    if (!lib) return CO_E_DLLNOTFOUND;
    // The pointer may be used after the lock is released, since the module stays loaded.
    fn = reinterpret_cast<DllRegisterServerFn>(lib->resolve(entry));
  }
  if (!fn) return CO_E_ERRORINDLL;
  // Called without the lock: the entry point calls back into registerClass / unregisterClass.
  return fn();
}

}  // namespace

HRESULT registerClass(const platform::Guid& clsid, const QString& progId, const QString& typeName,
                      const QString& moduleFile) {
  using namespace platform::registry;
  const QString key = clsidKey(clsid);
  // The writes stop at the first failure and leave the earlier entries in place. The module path
  // comes last, so a new class cannot be loaded before its other entries exist.
  const bool ok =
      setString(Hive::ClassesRoot, progId, {}, typeName) &&
      setString(Hive::ClassesRoot, progId + QStringLiteral("\\CLSID"), {}, clsid.toString()) &&
      setString(Hive::ClassesRoot, key, {}, typeName) &&
      setString(Hive::ClassesRoot, key + QStringLiteral("\\ProgID"), {}, progId) &&
      setString(Hive::ClassesRoot, key + QStringLiteral("\\InprocServer32"), {},
                QFileInfo(moduleFile).absoluteFilePath());
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregisterClass(const platform::Guid& clsid, const QString& progId) {
  using namespace platform::registry;
  deleteKeyTree(Hive::ClassesRoot, clsidKey(clsid));
  // Without a ProgID only the class id's tree is removed; no delete is issued for an empty key
  // path.
  if (!progId.isEmpty()) deleteKeyTree(Hive::ClassesRoot, progId);
  std::lock_guard lock(g_mutex);
  // Drops the cached factory too, otherwise getClassObject would go on serving the class without
  // consulting the registry.
  g_factories.erase(clsid);
  return S_OK;
}

HRESULT clsidFromProgId(const QString& progId, platform::Guid* clsid) {
  if (progId.isEmpty()) return CO_E_CLASSSTRING;
  const auto text =
      platform::registry::getString(Hive::ClassesRoot, progId + QStringLiteral("\\CLSID"), {});
  if (!text) return CO_E_CLASSSTRING;
  const auto parsed = platform::Guid::parse(*text);
  // A CLSID entry that exists but does not parse gives a different code from a missing one. The
  // output is written only on success.
  if (!parsed) return REGDB_E_CLASSNOTREG;
  *clsid = *parsed;
  return S_OK;
}

std::optional<QString> progIdFromClsid(const platform::Guid& clsid) {
  return platform::registry::getString(Hive::ClassesRoot,
                                       clsidKey(clsid) + QStringLiteral("\\ProgID"), {});
}

std::optional<QString> moduleFileOfClass(const platform::Guid& clsid) {
  return platform::registry::getString(Hive::ClassesRoot,
                                       clsidKey(clsid) + QStringLiteral("\\InprocServer32"), {});
}

HRESULT getClassObject(const platform::Guid& clsid, IClassFactory** factory) {
  if (!factory) return E_POINTER;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_factories.find(clsid);
    if (it != g_factories.end()) {
      *factory = it->second;
      return S_OK;
    }
  }
  // The registry is read between two locked sections, so two threads may both miss the cache; the
  // later one then simply stores its factory again.
  const auto file = moduleFileOfClass(clsid);
  if (!file || file->isEmpty()) return REGDB_E_CLASSNOTREG;
  std::lock_guard lock(g_mutex);
  QLibrary* lib = loadModule(*file);
  if (!lib) return CO_E_DLLNOTFOUND;
  auto fn = reinterpret_cast<DllGetClassObjectFn>(lib->resolve("DllGetClassObject"));
  if (!fn) return CO_E_ERRORINDLL;
  IClassFactory* f = nullptr;
  // Runs with g_mutex held, and std::mutex is not recursive: the module must not call back into a
  // function here that locks it.
  const HRESULT h = fn(&clsid, &f);
  // A success code with a null factory counts as failure.
  if (failed(h) || !f) return failed(h) ? h : CLASS_E_CLASSNOTAVAILABLE;
  g_factories[clsid] = f;
  *factory = f;
  return S_OK;
}

void* resolveModuleEntry(const QString& moduleFile, const char* entry) {
  std::lock_guard lock(g_mutex);
  QLibrary* lib = loadModule(moduleFile);
  return lib ? reinterpret_cast<void*>(lib->resolve(entry)) : nullptr;
}

HRESULT registerModule(const QString& moduleFile) {
  return callRegistration(moduleFile, "DllRegisterServer");
}

HRESULT unregisterModule(const QString& moduleFile) {
  return callRegistration(moduleFile, "DllUnregisterServer");
}

// Modules stay loaded; only the next getClassObject for each class goes back to the registry.
void resetCache() {
  std::lock_guard lock(g_mutex);
  g_factories.clear();
}

}  // namespace classes
}  // namespace automation
