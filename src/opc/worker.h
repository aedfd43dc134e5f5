#pragma once
// One worker thread per OPC host: connects the host's servers, subscribes their items, hands data
// changes to the outbox, and every health check (≈ 5 s) tests the host, reconnects failed servers,
// retries refused items and writes what the components asked for. Everything it waits on is
// bounded, and asking it to stop cuts every wait short.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "opc/opctables.h"
#include "opc/outbox.h"
#include "opc/subscriptionrates.h"
#include "opc/ua/client.h"

namespace opc {

// Starts `run` on `thread`; false when the system gives no thread (a process or memory limit).
using ThreadStarter = std::function<bool(std::thread& thread, std::function<void()> run)>;
bool startSystemThread(std::thread& thread, std::function<void()> run);

struct WorkerOptions {
  // Hosts beyond this many get no worker (the journal says which): a thread each, unbounded,
  // ran a project of thousands of hosts into the process limit.
  int maxWorkers = 256;
  ThreadStarter startThread = startSystemThread;
  int tickMs = 100;
  int ticksPerCheck = 50;     // a health check every 50th tick: about every five seconds
  int reachTimeoutMs = 1000;  // the reachability test's TCP connect
  int reconnectSettleMs = 200;
  int stopGraceMs = 300;  // closing the sessions politely; then the waits are cut
  SubscriptionRates rates;
  ua::ClientOptions client = defaultClientOptions();
  static ua::ClientOptions defaultClientOptions();
};

// A Publish response's data changes into the server's items (those waiting to be written keep
// the component's value) and, as copies, into the outbox.
void applyDataChanges(HostTable& table, Outbox& outbox, ItemLocation serverAt, OpcServer& server,
                      const ua::PublishResponse& response);

class HostWorker {
 public:
  HostWorker(HostTable& table, int host, Outbox& outbox, WorkerOptions options);
  ~HostWorker();
  HostWorker(const HostWorker&) = delete;
  HostWorker& operator=(const HostWorker&) = delete;

  // False when no thread could be started: the worker then does nothing.
  bool start();
  // Ends the thread and waits for it: within stopGraceMs plus one wait slice.
  void stop();
  // The same in two steps, so that many workers take their grace period at the same time: every
  // one is asked first, then each is waited for until the common deadline and cut after it.
  void requestStop();
  void finishStop(std::chrono::steady_clock::time_point deadline);

 private:
  void run();
  bool stopping() const { return quit_.load(std::memory_order_relaxed); }
  void sleepFor(int ms);
  std::vector<OpcServer*> servers();
  void journal(int level, std::uint32_t code, const QString& text);

  bool connectServer(OpcServer& server);
  void disconnectServer(OpcServer& server);
  // The server answers and does not report a failed state.
  bool serverAnswers(OpcServer& server);
  // Resolves and subscribes the given items; those refused go to the retry list.
  void addItems(int s, OpcServer& server, const std::vector<int>& which);
  void addAllItems(int s, OpcServer& server);
  // Every item of the server gets quality 64 and goes to its components.
  void markUncertain(int s, OpcServer& server);
  void postItem(int s, int i, OpcItem& item);  // under the table lock
  void initialRead();
  void pump(int ms);
  void publishOnce(int s, OpcServer& server, int waitMs);
  bool reachable();
  void healthCheck();
  void writeCycle();
  void writeServer(OpcServer& server);

  HostTable& table_;
  OpcHost& host_;
  const int hostIndex_;
  Outbox& outbox_;
  const WorkerOptions options_;
  std::atomic<bool> quit_{false}, abort_{false};
  std::mutex doneMutex_;
  std::condition_variable doneSignal_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace opc
