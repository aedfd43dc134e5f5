/*
 * Walks a module's class list, turning each textual id into a Guid, to add the classes to the
 * class registry, remove them or find one.
 */
#include "automation/moduleregistration.h"

#include "automation/classregistry.h"

namespace automation {

HRESULT registerModuleClasses(const QString& moduleFile, std::span<const ModuleClassInfo> classes) {
  if (moduleFile.isEmpty()) return SELFREG_E_CLASS;
  for (const auto& c : classes) {
    const auto clsid = platform::Guid::parse(QString::fromLatin1(c.clsid));
    // Stops at the first class that fails; those before it in the list stay registered.
    if (!clsid || failed(classes::registerClass(*clsid, QString::fromUtf8(c.progId),
                                                QString::fromUtf8(c.typeName), moduleFile)))
      return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT unregisterModuleClasses(std::span<const ModuleClassInfo> classes) {
  for (const auto& c : classes) {
    const auto clsid = platform::Guid::parse(QString::fromLatin1(c.clsid));
    if (!clsid) return SELFREG_E_CLASS;
    // The result is not looked at, so only an unreadable id makes the call fail.
    classes::unregisterClass(*clsid, QString::fromUtf8(c.progId));
  }
  return S_OK;
}

const ModuleClassInfo* findModuleClass(std::span<const ModuleClassInfo> classes,
                                       const platform::Guid& clsid) {
  // The pointer leads into the caller's list and is valid only as long as that list.
  for (const auto& c : classes)
    if (platform::Guid::parse(QString::fromLatin1(c.clsid)) == clsid) return &c;
  return nullptr;
}

}  // namespace automation
