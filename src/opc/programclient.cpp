#include "opc/programclient.h"

#include <memory>

#include "automation/dispatchcall.h"
#include "opc/gathering.h"
#include "opc/journaltexts.h"
#include "opc/subscriptionrates.h"
#include "platform/messages.h"
#include "platform/usermessages.h"
#include "project/common.h"
#include "project/session.h"
#include "runtime/componentevents.h"

namespace opc {

// Built on the first call and kept until the program exits.
OpcClient& programClient() {
  static OpcClient client;
  return client;
}

namespace {

// The OPC input's "Refresh": shows its last value again.
constexpr automation::DISPID kRefreshMember = 4;

void requestWrites(std::vector<runtime::OpcRequest> requests) {
  // The vector is taken by value, so a request can be moved into the record.
  for (runtime::OpcRequest& r : requests) {
    // Components ask while they start, before the client does: kept for its start.
    if (programClient().running())
      programClient().requestWrite(r);
    else
      runtime::recordOpcRequest(std::move(r));
  }
}

// One sink for the runs of one component table, so what it found for a window serves every value.
WindowSink& sinkFor(const project::CCommon& common) {
  static std::unique_ptr<WindowSink> sink;
  if (!sink || &sink->common() != &common) sink = std::make_unique<WindowSink>(common);
  return *sink;
}

}  // namespace

void startWithProject(project::ProjectHost& host, platform::HWND frame) {
  WindowSink& sink = sinkFor(host.session().common());
  runtime::registerEventHandler(130, 130, [](runtime::ComponentEvent& e) {
    requestWrites(runtime::splitOpcRequest(e.args));
  });
  sink.forgetComponents();
  QStringList problems;
  programClient().setSubscriptionRates(subscriptionRatesFromProfile(problems));
  for (const QString& problem : problems) host.journal(2, kJournalOpcError, problem);
  programClient().start(
      projectOpcComponents(host.session().common()),
      [&host](int level, std::uint32_t code, const QString& text) {
        host.journal(level, code, text);
      },
      [frame] { platform::postMessage(frame, platform::kMsgOpcItemValue, 0, 0); }, sink);
  // Requests made before the client took over event 130.
  requestWrites(runtime::takeOpcRequests());
  platform::postMessage(frame, platform::kMsgRefreshOpcInputs, 0, 0);
  host.journal(4, kJournalInfo, QStringLiteral("OPC запущен."));
}

void stopWithProject(const project::CCommon& common) {
  programClient().stop(sinkFor(common));
}

void deliverArrivedValues(const project::CCommon& common) {
  programClient().deliverArrived(sinkFor(common));
}

void refreshOpcInputs(project::CCommon& common) {
  // By index: a refresh may make a component fire events that append records.
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (r.progId != QLatin1String(kOpcInputProgId) || !r.hasLiveControl()) continue;
    if (automation::IDispatch* d = r.dispatch()) automation::invokeMethod(d, kRefreshMember, {});
  }
}

}  // namespace opc
