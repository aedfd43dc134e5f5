// Component events for the data server: channel lists (118, 119), the channel count (120), a
// channel's limit (121), writing a value within it (122) and the server's member 27 (123).

#include "automation/dispatchcall.h"
#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"
#include "runtime/hostservices.h"
#include "runtime/linkprotocol.h"

namespace runtime {

using namespace automation;

// Each handler checks the argument count first, so an event with too few arguments is ignored.
// Answers go back through writeOut; without a data server they carry the -101 of dataServerInt and
// dataServerReal.
void registerDataServerHandlers() {
  registerEventHandler(118, 118, [](ComponentEvent& e) {
    if (!e.args.empty()) RefreshChannels(e.common(), static_cast<platform::HWND>(e.i4(0)));
  });
  registerEventHandler(119, 119, [](ComponentEvent& e) {
    if (e.args.size() >= 2) registerChannelConsumer(e.i4(0), static_cast<platform::HWND>(e.i4(1)));
  });
  registerEventHandler(120, 120, [](ComponentEvent& e) {
    if (!e.args.empty()) writeOut(e.args[0], Variant::i4(dataServerInt(51)));
  });
  registerEventHandler(121, 121, [](ComponentEvent& e) {
    if (e.args.size() >= 2)
      writeOut(e.args[1], Variant::r4(dataServerReal(32, {Variant::i4(e.i4(0))})));
  });
  registerEventHandler(122, 122, [](ComponentEvent& e) {
    if (e.args.size() < 5) return;
    const float limit = dataServerReal(32, {Variant::i4(e.i4(0))});
    // The limit reads -101.0 when there is no data server, and a value of -200 would pass that
    // comparison, so the server is tested on its own before the call.
    if (e.args[2].toDouble() <= limit && hostServices() && hostServices()->dataServer()) {
      std::vector<Variant> args{Variant::i4(e.i4(0)), Variant::i4(e.i4(1)),
                                Variant::r8(e.args[2].toDouble()), Variant::i4(e.i4(3)), e.args[4]};
      invokeMethod(hostServices()->dataServer(), 33, args);
    }
  });
  registerEventHandler(123, 123, [](ComponentEvent& e) {
    // The server's answer is dropped; nothing is written back to the component.
    if (!e.args.empty()) dataServerInt(27, {Variant::i4(e.i4(0))});
  });
}

}  // namespace runtime
