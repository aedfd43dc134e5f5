#pragma once
// The OPC client: the host table gathered from the OPC input components, one worker per host,
// the write requests of event 130, and the hand-over of values and journal lines on the
// user-interface thread.

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "opc/delivery.h"
#include "opc/gathering.h"
#include "opc/outbox.h"
#include "opc/worker.h"
#include "runtime/opcrequests.h"

namespace opc {

using JournalFn = std::function<void(int level, std::uint32_t code, const QString& text)>;

class OpcClient {
 public:
  explicit OpcClient(WorkerOptions options = {});
  ~OpcClient();
  OpcClient(const OpcClient&) = delete;
  OpcClient& operator=(const OpcClient&) = delete;

  // Stops the previous workers, gathers the components' sources and starts one worker per host.
  // `wake` is called from a worker when values or journal lines wait (it posts 0x504); it never
  // blocks. User-interface thread; waits on nothing of the network.
  // What the workers of an earlier start left goes to `sink`.
  void start(const std::vector<OpcComponent>& components, JournalFn journal,
             std::function<void()> wake, ComponentSink& sink);
  // Every worker is told to end, and ends within a second on a closing thread; what they left
  // so far is handed over. Waits only for the workers of an earlier stop still closing.
  void stop(ComponentSink& sink);
  bool running() const { return !workers_.empty(); }
  // For the next start.
  void setSubscriptionRates(const SubscriptionRates& rates) { options_.rates = rates; }

  // Event 130: the item named by host, server and item id is written at the next write cycle
  // with the value and the quality. Unknown items are ignored. Takes the table lock only.
  void requestWrite(const runtime::OpcRequest& request);

  // On 0x504: journal lines to the journal, values to the components.
  void deliverArrived(ComponentSink& sink);

  HostTable& table() { return table_; }
  Outbox& outbox() { return outbox_; }

 private:
  // Joins the thread closing the workers of the last stop, if any.
  void finishClosing();

  WorkerOptions options_;
  HostTable table_;
  Outbox outbox_;
  JournalFn journal_;
  std::vector<std::unique_ptr<HostWorker>> workers_;
  std::thread closer_;
};

}  // namespace opc
