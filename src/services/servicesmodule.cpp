// The module of the service controls: registration and class objects.

#include "automation/moduleexports.h"
#include "automation/widgets/controlbase.h"
#include "services/dataservercontrol.h"
#include "services/ids/serviceids.h"
#include "services/journalcontrol.h"
#include "services/pathcontrol.h"
#include "services/unitcontrol.h"

using namespace automation;

namespace {

// The parse result is dereferenced unchecked, so text must be a well-formed class id, as the
// constants in serviceids.h are.
platform::Guid idOf(const char* text) {
  return *platform::Guid::parse(QString::fromLatin1(text));
}

// Builds the table on the first call and hands out the same one afterwards. The factories are
// static because the entries keep their addresses. A new class needs a factory and an entry, both
// with the same id constant.
const ModuleClassEntry* moduleClasses(std::size_t* count) {
  static ControlFactory<services::JournalControl> journal(idOf(services::kJournalClsid));
  static ControlFactory<services::PathControl> path(idOf(services::kPathServiceClsid));
  static ControlFactory<services::DataServerControl> dataServer(idOf(services::kDataServerClsid));
  static ControlFactory<services::UnitControl> unit(idOf(services::kUnitClsid));
  // Same class as unit: the two differ here only in the id their factory gets.
  static ControlFactory<services::UnitControl> unitClient(idOf(services::kUnitClientClsid));
  static const ModuleClassEntry entries[] = {
      {{services::kJournalClsid, "QOV.WindowsLog.1", "Windowslog Control"}, &journal},
      {{services::kPathServiceClsid, "QOV.QovPath.1", "QovPath Control"}, &path},
      {{services::kDataServerClsid, "QOV.SRV.1", "SRV Control"}, &dataServer},
      {{services::kUnitClsid, "QOV.Unit.1", "Unit Control"}, &unit},
      {{services::kUnitClientClsid, "QOV.UnitCln.1", "UnitCln Control"}, &unitClient},
  };
  *count = std::size(entries);
  // The array is static too, so the pointer stays valid after the return.
  return entries;
}

}  // namespace

STENDOR_DEFINE_MODULE_EXPORTS("QOV.WindowsLog.1", "Службы", 0, 0)
