/*
 * Pushes property values one way, from the components a view hosts to their twins. For each
 * matching pair it first copies three fixed standard properties, then the entries of the source's
 * property list whose type name passes copiedType. Both go through put, which reports a refusal
 * and lets the copy continue.
 */
#include "project/twincopy.h"

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/propertylist.h"
#include "project/projecthost.h"
#include "project/session.h"

namespace project {

namespace {

using automation::Variant;

// The custom property types that travel between twins; "DWORD" (geometry) stays with each.
bool copiedType(const QString& typeName) {
  // The strings must match the names propertyTypeName gives. Accessor function entries have an
  // empty type name and so are not copied.
  static const char* const kTypes[] = {"VARIANT_BOOL", "OLE_COLOR", "LPCOLESTR", "short",
                                       "long",         "float",     "double",    "WORD",
                                       "LONGLONG",     "ULONGLONG", "int",       "UINT"};
  for (const char* t : kTypes)
    if (typeName == QLatin1String(t)) return true;
  return false;
}

void put(const ComponentRecord& twin, automation::DISPID dispid, const Variant& value,
         const QString& name, const QString& description) {
  // An operator twin describes itself again before each change.
  if (twin.isOperatorView)
    platform::postMessage(twin.controlWindow(), platform::kMsgContacts, 0, 1);
  if (automation::failed(automation::putProperty(twin.dispatch(), dispid, value)))
    platform::messageBox(QStringLiteral("%1, Свойство не поддерживается: \n\t %2, %3")
                             .arg(twin.caption, name, description));
}

}  // namespace

void CopyPropertiesToTwins(const PageView& view) {
  CCommon& common = view.session().common();
  const int count = common.recordCount();
  for (int i = 0; i < count; ++i) {
    const ComponentRecord& source = common.record(i);
    if (source.hostView != &view || source.isLink || !source.hasLiveControl()) continue;
    // A negative index means the record has no twin.
    const int t = common.findTwin(i);
    if (t < 0) continue;
    const ComponentRecord& twin = common.record(t);
    if (!twin.hasLiveControl() || twin.guid() != source.guid() || twin.progId != source.progId)
      continue;
    automation::IDispatch* from = source.dispatch();
    using namespace automation;
    const struct {
      DISPID dispid;
      VARTYPE vt;
      const char* name;
    } shared[] = {{dispid::Caption, VT_BSTR, "Caption"},
                  {dispid::sHelpString, VT_BSTR, "sHelpString"},
                  {dispid::IsVisibleAtRunTime, VT_BOOL, "IsVisibleAtRunTime"}};
    for (const auto& s : shared) {
      Variant value;
      // A property the source cannot supply is skipped silently; only a refused put shows a
      // message.
      if (failed(getProperty(from, s.dispid, s.vt, value))) continue;
      put(twin, s.dispid, value, QString::fromLatin1(s.name), {});
    }
    // The list follows the current selection: while exactly one component is selected, it also
    // holds standard properties of the listed types, and those are copied too.
    for (const PropertyDescriptor& d : collectPropertyList(common, i)) {
      if (!copiedType(d.typeName)) continue;
      put(twin, d.dispid, d.slotValue(), d.name, d.description);
    }
  }
}

}  // namespace project
