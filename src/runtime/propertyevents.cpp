// Component events about other components: a component's interface and caption (109, 147), its
// properties (125 … 128, 141 … 144), its method 246 (151), the run queues (139), the project
// path (145) and the GUID of the newest record (146).

#include "automation/dispatchcall.h"
#include "automation/standarddispids.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/projectstate.h"
#include "project/session.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"

namespace runtime {

using namespace automation;
using project::CCommon;
using project::ComponentRecord;

namespace {

// The order follows the event numbers: 125 and 141 use the first type, 128 and 144 the last.
// Reordering the table changes what each event means.
constexpr VARTYPE kPropertyTypes[] = {VT_BOOL, VT_I4, VT_R4, VT_BSTR};

// Arguments are the component, the property's dispid and the value. Event 127 gives index 2, so
// the value is put as VT_R4. The index stays inside the table only while the handler is registered
// for exactly 125 to 128.
void putOtherProperty(ComponentEvent& e) {
  if (e.args.size() < 3) return;
  const int r = liveRecordOf(e.common(), e.args[0]);
  if (r < 0) return;
  putProperty(e.common().record(r).dispatch(), e.i4(1), kPropertyTypes[e.dispid - 125], e.args[2]);
}

// The counterpart for reading, with its index counted from 141. If the property can't be read, the
// third argument is left untouched.
void getOtherProperty(ComponentEvent& e) {
  if (e.args.size() < 3) return;
  const int r = liveRecordOf(e.common(), e.args[0]);
  if (r < 0) return;
  Variant v;
  if (succeeded(
          getProperty(e.common().record(r).dispatch(), e.i4(1), kPropertyTypes[e.dispid - 141], v)))
    writeOut(e.args[2], v);
}

// Every component rereads its run queue; then all hear the broadcast.
void broadcast(ComponentEvent& e) {
  CCommon& common = e.common();
  for (int i = 0; i < common.recordCount(); ++i) {
    ComponentRecord& r = common.record(i);
    if (!r.hasLiveControl() || r.isLink) continue;
    // The old number is handed in as the fallback for a component that does not supply one.
    r.runQueue = getIntProperty(r.dispatch(), dispid::queue, r.runQueue);
  }
  // A separate pass, because the message is sent synchronously: a control that reacts to it
  // already finds the run queues of all records refreshed.
  for (int i = 0; i < common.recordCount(); ++i)
    if (common.record(i).hasLiveControl())
      platform::sendMessage(common.record(i).controlWindow(), platform::kMsgBroadcast,
                            static_cast<platform::WPARAM>(e.i4(1)), 0);
}

}  // namespace

void registerPropertyHandlers() {
  // The interface is written only if the component supplies it; the caption is written in either
  // case. Both are asked from the control itself, not taken from the record.
  registerEventHandler(109, 109, [](ComponentEvent& e) {
    if (e.args.size() < 3) return;
    const int r = liveRecordOf(e.common(), e.args[0]);
    if (r < 0) return;
    const ComponentRecord& rec = e.common().record(r);
    Variant me;
    if (succeeded(getProperty(rec.dispatch(), dispid::meDispatch, VT_DISPATCH, me)))
      writeOut(e.args[1], me);
    writeOut(e.args[2], Variant::text(getTextProperty(rec.dispatch(), dispid::Caption)));
  });
  registerEventHandler(125, 128, putOtherProperty);
  registerEventHandler(139, 139, broadcast);
  registerEventHandler(141, 144, getOtherProperty);
  registerEventHandler(145, 145, [](ComponentEvent& e) {
    if (!e.args.empty()) writeOut(e.args[0], Variant::text(e.session().state().projectPath));
  });
  // The newest record is the one at the highest index. Its GUID goes into the second argument; the
  // first is not used.
  registerEventHandler(146, 146, [](ComponentEvent& e) {
    const CCommon& common = e.common();
    if (e.inDesignView() && e.args.size() >= 2 && common.recordCount() > 0)
      writeOut(e.args[1], Variant::text(common.record(common.recordCount() - 1).guid().toString()));
  });
  // Unlike event 109 this answers from the record, without calling the control, and only in the
  // design view.
  registerEventHandler(147, 147, [](ComponentEvent& e) {
    if (!e.inDesignView() || e.args.size() < 3) return;
    const int r = liveRecordOf(e.common(), e.args[0]);
    if (r < 0) return;
    writeOut(e.args[1], Variant::text(e.common().record(r).caption));
    writeOut(e.args[2], Variant::text(e.common().record(r).progId));
  });
  // The three values are converted to integer, single-precision float and text, so the method
  // receives fixed types whatever the sender passed. Its result is not reported back.
  registerEventHandler(151, 151, [](ComponentEvent& e) {
    if (e.args.size() < 4) return;
    const int r = liveRecordOf(e.common(), e.args[0]);
    if (r >= 0)
      invokeMethod(e.common().record(r).dispatch(), dispid::OnChangeGenParam,
                   {Variant::i4(e.i4(1)), Variant::r4(static_cast<float>(e.args[2].toDouble())),
                    Variant::text(e.args[3].toText())});
  });
}

}  // namespace runtime
