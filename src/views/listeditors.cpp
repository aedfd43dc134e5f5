#include "views/listeditors.h"

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messagetarget.h"
#include "project/common.h"

namespace views {

namespace {

using automation::Variant;
using project::CCommon;
using project::ComponentRecord;

constexpr automation::DISPID kListMember = 1;
constexpr automation::DISPID kConnectMode = 2;

bool offeredOnce(const ComponentRecord& r) {
  // Through the operator twin when there is one; a design record only when its twin reference
  // names no live window.
  if (r.isOperatorView) return true;
  return !r.twinControl || !platform::isWindow(r.twinControl->window());
}

// Every other component with a caption, for the assistant and the script component: links
// (and, for the assistant, block controls) left out.
void offerComponents(CCommon& common, int record, bool assistant) {
  ComponentRecord& edited = common.record(record);
  automation::IDispatch* target = edited.dispatch();
  automation::invokeMethod(target, kListMember,
                           {Variant::i4(0), Variant::text({}), Variant::dispatch(nullptr)});
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    // The component itself is never offered to itself, through neither twin.
    if (i == record || r.guid() == edited.guid() || !r.hasLiveControl() || r.isLink) continue;
    if (assistant && r.progId == u"QOV.BlockCtrl.1") continue;
    if (r.progId == QLatin1String(project::kLinkProgId)) continue;
    automation::IDispatch* disp = r.dispatch();
    if (!disp) continue;
    const QString caption = automation::getTextProperty(disp, automation::dispid::Caption);
    if (caption.isEmpty() || caption == u"-.-" || !offeredOnce(r)) continue;
    automation::invokeMethod(target, kListMember,
                             {Variant::i4(static_cast<std::int32_t>(r.controlWindow())),
                              Variant::text(caption), Variant::dispatch(disp)});
  }
}

// External connections pair across the two modes: a component is offered the others of the
// opposite mode.
void offerExternalConnections(CCommon& common, int record) {
  automation::IDispatch* target = common.record(record).dispatch();
  automation::invokeMethod(target, kListMember, {Variant::i4(0), Variant::text({})});
  Variant mode;
  automation::getProperty(target, kConnectMode, automation::VT_BOOL, mode);
  const bool own = mode.toBool();
  const platform::Guid self = common.record(record).guid();
  for (int i = 0; i < common.recordCount(); ++i) {
    const ComponentRecord& r = common.record(i);
    if (!r.hasLiveControl() || r.progId != u"QOV.ExternalConnect.1" || r.guid() == self ||
        !offeredOnce(r))
      continue;
    Variant other;
    if (automation::failed(
            automation::getProperty(r.dispatch(), kConnectMode, automation::VT_BOOL, other)) ||
        other.toBool() == own)
      continue;
    automation::invokeMethod(
        target, kListMember,
        {Variant::i4(static_cast<std::int32_t>(r.controlWindow())),
         Variant::text(automation::getTextProperty(r.dispatch(), automation::dispid::Caption))});
  }
}

}  // namespace

void prepareListEditor(CCommon& common, int record) {
  if (!common.isValidIndex(record) || !common.record(record).hasLiveControl()) return;
  const QString& progId = common.record(record).progId;
  if (progId == u"QOV.Assistant.1")
    offerComponents(common, record, true);
  else if (progId == u"QOV.Script.1")
    offerComponents(common, record, false);
  else if (progId == u"QOV.ExternalConnect.1")
    offerExternalConnections(common, record);
}

}  // namespace views
