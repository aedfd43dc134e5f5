// The module of the service controls: registration and class objects.

#include "automation/moduleapi.h"
#include "automation/moduleregistration.h"
#include "services/dataservercontrol.h"
#include "services/journalcontrol.h"
#include "services/pathcontrol.h"
#include "services/serviceids.h"
#include "services/unitcontrol.h"

using namespace automation;

namespace {

const ModuleClassInfo kClasses[] = {
    {services::kJournalClsid, "QOV.WindowsLog.1", "Windowslog Control"},
    {services::kPathServiceClsid, "QOV.QovPath.1", "QovPath Control"},
    {services::kDataServerClsid, "QOV.SRV.1", "SRV Control"},
    {services::kUnitClsid, "QOV.Unit.1", "Unit Control"},
    {services::kUnitClientClsid, "QOV.UnitCln.1", "UnitCln Control"},
};

platform::Guid idOf(const char* text) {
  return *platform::Guid::parse(QString::fromLatin1(text));
}

}  // namespace

STENDOR_MODULE_EXPORT HRESULT DllRegisterServer() {
  return registerModuleClasses(moduleFileOf(reinterpret_cast<const void*>(&DllRegisterServer)),
                               kClasses);
}

STENDOR_MODULE_EXPORT HRESULT DllUnregisterServer() {
  return unregisterModuleClasses(kClasses);
}

STENDOR_MODULE_EXPORT HRESULT DllGetClassObject(const platform::Guid* clsid,
                                                IClassFactory** factory) {
  if (!clsid || !factory) return E_POINTER;
  static ControlFactory<services::JournalControl> journal(idOf(services::kJournalClsid));
  static ControlFactory<services::PathControl> path(idOf(services::kPathServiceClsid));
  static ControlFactory<services::DataServerControl> dataServer(idOf(services::kDataServerClsid));
  static ControlFactory<services::UnitControl> unit(idOf(services::kUnitClsid));
  static ControlFactory<services::UnitControl> unitClient(idOf(services::kUnitClientClsid));
  if (*clsid == idOf(services::kJournalClsid))
    *factory = &journal;
  else if (*clsid == idOf(services::kPathServiceClsid))
    *factory = &path;
  else if (*clsid == idOf(services::kDataServerClsid))
    *factory = &dataServer;
  else if (*clsid == idOf(services::kUnitClsid))
    *factory = &unit;
  else if (*clsid == idOf(services::kUnitClientClsid))
    *factory = &unitClient;
  else
    return CLASS_E_CLASSNOTAVAILABLE;
  return S_OK;
}

STENDOR_MODULE_EXPORT HRESULT DllCanUnloadNow() {
  return S_FALSE;
}

STENDOR_MODULE_EXPORT HRESULT GetCompInfo(QString* progId, QString* name, int* first, int* second) {
  if (progId) *progId = QStringLiteral("QOV.WindowsLog.1");
  if (name) *name = QStringLiteral("Службы");
  if (first) *first = 0;
  if (second) *second = 0;
  return 0;
}
