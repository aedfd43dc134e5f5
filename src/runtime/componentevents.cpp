/*
 * Routes component events through one process-wide map from dispid to handler. Registering and
 * dispatching both fill the map with the runtime's own handlers first, so another subsystem's
 * registration lands on top of them. A handler gets a ComponentEvent that only refers to the view
 * and the arguments, and answers by writing through by-reference arguments.
 */
#include "runtime/componentevents.h"

#include <unordered_map>

#include "platform/messagetarget.h"
#include "project/common.h"
#include "project/projecthost.h"
#include "project/session.h"
#include "runtime/eventhandlers.h"

namespace runtime {

using namespace automation;

namespace {

std::unordered_map<DISPID, EventHandler>& table() {
  static std::unordered_map<DISPID, EventHandler> handlers;
  return handlers;
}

bool g_ownRegistered = false;

// The runtime's own subsystems register once, before the first event or registration of another
// subsystem (which may then replace them). User-interface thread only.
void registerOwnHandlers() {
  if (g_ownRegistered) return;
  // Set before the calls below: they come back through registerEventHandler into this function,
  // which would recurse without end if the flag were still false.
  g_ownRegistered = true;
  registerLinkHandlers();
  registerPageHandlers();
  registerPropertyHandlers();
  registerDataServerHandlers();
  registerBufferHandlers();
  registerOpcHandlers();
  registerWatchHandlers();
  registerUnitHandlers();
  registerServerHandlers();
  registerErrorHandlers();
  registerAlarmHandlers();
  registerAlarmBannerHandlers();
}

}  // namespace

bool ComponentEvent::inDesignView() const {
  return !view.isOperatorView();
}

project::Session& ComponentEvent::session() const {
  return view.session();
}

project::CCommon& ComponentEvent::common() const {
  return view.session().common();
}

void registerEventHandler(DISPID first, DISPID last, EventHandler handler) {
  registerOwnHandlers();
  for (DISPID d = first; d <= last; ++d) table()[d] = handler;
}

void dispatchComponentEvent(project::PageView& view, int record, DISPID dispid,
                            std::span<Variant> args) {
  registerOwnHandlers();
  auto it = table().find(dispid);
  // An empty std::function would throw when called, so it counts as no handler.
  if (it == table().end() || !it->second) return;
  ComponentEvent event{view, record, dispid, args};
  it->second(event);
}

void writeOut(Variant& arg, const Variant& value) {
  if (arg.isByRef()) arg.target() = value;
}

int liveRecordOf(const project::CCommon& common, const Variant& window) {
  const auto h = static_cast<platform::HWND>(window.toInt());
  if (h == 0 || !platform::isWindow(h)) return -1;
  const int r = common.findRecordByWindow(h);
  // A record found by its window counts only while it still holds a control.
  return common.isValidIndex(r) && common.record(r).control ? r : -1;
}

}  // namespace runtime
