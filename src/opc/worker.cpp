/*
 * Keeps the servers of one host connected from a worker thread and moves values both ways between
 * them and the host table. The thread connects the servers, adds their items and reads first
 * values; then it alternates waits for published changes with health checks, which reconnect
 * failed servers, retry refused items and send values to be written. Incoming values are stored in
 * the table and posted to the outbox. The table lock guards item values but is released before a
 * request goes out, so a slow server does not hold it. Stopping takes two flags: one ends the
 * work, the other cuts short the closing of sessions.
 */
#include "opc/worker.h"

#include <algorithm>
#include <system_error>

#include "opc/journaltexts.h"
#include "opc/ua/endpointurl.h"
#include "opc/ua/socket.h"
#include "opc/valueconversion.h"

namespace opc {

using namespace ua;

namespace {

// UA server states that stand for a failed server: Failed, Shutdown, CommunicationFault.
bool isFailedState(std::int32_t state) {
  return state == 1 || state == 4 || state == 6;
}

// A server's answer to a write that carries a status code it does not accept; writeServer repeats
// such a write without the code.
constexpr StatusCode kBadWriteNotSupported = 0x80730000;

QString at(const QString& server, const QString& host) {
  return server + u'@' + host;
}

}  // namespace

ClientOptions WorkerOptions::defaultClientOptions() {
  ClientOptions o;
  o.connectTimeoutMs = 2000;
  o.requestTimeoutMs = 3000;
  return o;
}

// The host index is used unchecked, so it must be valid for the table. It is also kept to label
// the values posted to the outbox.
HostWorker::HostWorker(HostTable& table, int host, Outbox& outbox, WorkerOptions options)
    : table_(table),
      host_(*table.hosts()[static_cast<size_t>(host)]),
      hostIndex_(host),
      outbox_(outbox),
      options_(std::move(options)) {}

// Blocks until the thread has ended: it uses this object, and destroying a std::thread that is
// still joinable terminates the program.
HostWorker::~HostWorker() {
  stop();
}

// A failure to create the thread becomes false instead of an exception. The thread passed in must
// not be joinable, because assigning over a running one terminates the program.
bool startSystemThread(std::thread& thread, std::function<void()> run) {
  try {
    thread = std::thread(std::move(run));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// The joinable check catches a starter that reports success without leaving a thread to wait for.
// The callback captures this, so the worker must stay in place until it is joined.
bool HostWorker::start() {
  return options_.startThread && options_.startThread(thread_, [this] { run(); }) &&
         thread_.joinable();
}

// Whoever stops several workers can call the two halves separately: request all stops first, then
// finish them, so that the waits overlap.
void HostWorker::stop() {
  requestStop();
  finishStop(std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.stopGraceMs));
}

void HostWorker::requestStop() {
  if (thread_.joinable()) quit_ = true;
}

// Sets quit_ itself, so it also works without requestStop. The deadline limits the wait for a
// clean end, not the join that follows. After the join the thread is no longer joinable, which
// makes a second call return at once.
void HostWorker::finishStop(std::chrono::steady_clock::time_point deadline) {
  if (!thread_.joinable()) return;
  quit_ = true;
  {
    // The predicate covers a worker that was done before the wait began, as well as spurious
    // wakeups.
    std::unique_lock lock(doneMutex_);
    if (!doneSignal_.wait_until(lock, deadline, [this] { return done_; }))
      abort_ = true;  // the polite goodbyes take too long: cut them
  }
  thread_.join();
}

// In slices, so a stop is seen within one.
void HostWorker::sleepFor(int ms) {
  // A sleep of 50 ms runs as 20, 20 and 10 ms, with the stop flag looked at in between.
  const Deadline end = deadlineIn(ms);
  while (!stopping() && Clock::now() < end)
    std::this_thread::sleep_until(std::min(end, Clock::now() + std::chrono::milliseconds(20)));
}

// Copies the pointers under the lock so that callers can talk to the servers without it. They are
// valid as long as the table keeps its server objects; the position in the list is the server
// index used in posted locations.
std::vector<OpcServer*> HostWorker::servers() {
  std::lock_guard guard(table_.lock());
  std::vector<OpcServer*> list;
  for (auto& s : host_.servers) list.push_back(s.get());
  return list;
}

void HostWorker::journal(int level, std::uint32_t code, const QString& text) {
  // A wait cut short by the stop is no failure of the server.
  if (!stopping()) outbox_.journal(level, code, text);
}

void HostWorker::run() {
  // Must come before the first connect, so that a stop also ends a wait in progress instead of
  // sitting out its timeout.
  setThreadCancelFlag(&quit_);
  std::vector<OpcServer*> list = servers();
  for (size_t s = 0; s < list.size() && !stopping(); ++s)
    if (connectServer(*list[s])) addAllItems(static_cast<int>(s), *list[s]);
  if (!stopping()) initialRead();
  // Ticks start at 1: with ticksPerCheck at 10, the first check follows nine pumps. The divisor
  // must not be zero.
  for (int tick = 1; !stopping(); ++tick) {
    if (tick % options_.ticksPerCheck == 0) healthCheck();
    pump(options_.tickMs);
  }
  // Closing the sessions: cut short only when it takes longer than the stopper allows.
  setThreadCancelFlag(&abort_);
  for (OpcServer* server : servers()) disconnectServer(*server);
  setThreadCancelFlag(nullptr);
  // done_ changes under the mutex finishStop waits with, so the signal cannot fall between its
  // test and its sleep.
  std::lock_guard lock(doneMutex_);
  done_ = true;
  doneSignal_.notify_all();
}

// --- connecting ---

bool HostWorker::connectServer(OpcServer& server) {
  const QString& host = host_.name;
  // The client stays local until the subscription exists. A failure on the way returns without
  // touching server.client, so a half-opened connection is not taken for a usable one.
  auto client = std::make_unique<Client>(options_.client);
  // Discovery plays the enumerator's part: the server is found by its application URI or name.
  std::vector<ApplicationDescription> found;
  StatusCode s = client->findServers(host, found);
  if (s != status::Good) {
    journal(1, kJournalOpcError,
            QStringLiteral("Не могу создать объект OpcEnum@%1 %2.").arg(host, codeText(s)));
    return false;
  }
  const bool matched = std::any_of(
      found.begin(), found.end(), [&](const auto& d) { return describesServer(d, server.progId); });
  journal(4, kJournalInfo, QStringLiteral("CLSID для %1 получен.").arg(at(server.progId, host)));
  if (!matched) return false;
  s = client->connect(host);
  if (s != status::Good) {
    journal(
        1, kJournalOpcError,
        QStringLiteral("Не могу создать объект %1 %2.").arg(at(server.progId, host), codeText(s)));
    return false;
  }
  CreateSubscriptionRequest request;  // one subscription per server
  request.requestedPublishingInterval = options_.rates.publishingMs;
  CreateSubscriptionResponse subscription;
  s = client->createSubscription(request, subscription);
  if (s != status::Good) {
    journal(
        1, kJournalOpcError,
        QStringLiteral("Не могу добавить группу %1 %2.").arg(at(server.progId, host), codeText(s)));
    // The session is already open at this point, unlike in the earlier failures, so it is closed
    // explicitly.
    client->disconnect();
    return false;
  }
  server.client = std::move(client);
  server.subscriptionId = subscription.subscriptionId;
  // Handles from an earlier subscription mean nothing in the new one. The items have to be added
  // again before changes can be matched to them.
  server.itemOfClientHandle.clear();
  for (auto& item : server.items) item->serverHandle = 0;
  journal(4, kJournalInfo,
          QStringLiteral("Подключение к %1 произведено успешно.").arg(at(server.progId, host)));
  return true;
}

void HostWorker::disconnectServer(OpcServer& server) {
  // Closing the session ends its subscription with it.
  if (server.client) server.client->disconnect();
  server.client.reset();
  server.subscriptionId = 0;
  server.itemOfClientHandle.clear();
}

// True takes a successful read, a good status on the value, a number and a state that is not a
// failed one; an uncertain status is not enough. Costs a round trip to the server whenever the
// client is connected.
bool HostWorker::serverAnswers(OpcServer& server) {
  if (!server.client || !server.client->isConnected()) return false;
  std::vector<DataValue> state;
  if (server.client->read({ReadValueId{NodeId::numericId(0, nodes::ServerStatusState)}}, state) !=
      status::Good)
    return false;
  double value = 0;
  return isGood(state[0].status) && state[0].value.toDouble(value) &&
         !isFailedState(static_cast<std::int32_t>(value));
}

void HostWorker::addAllItems(int s, OpcServer& server) {
  std::vector<int> all(server.items.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  server.retryItems.clear();
  addItems(s, server, all);
}

void HostWorker::addItems(int s, OpcServer& server, const std::vector<int>& which) {
  if (!server.connected()) return;
  if (!serverAnswers(server)) {
    // Makes the next writeServer send the stored write values again, not just the pending ones.
    server.failureMark = true;
    markUncertain(s, server);
    return;
  }
  std::vector<int> refused, asked;
  std::vector<MonitoredItemCreateRequest> requests;
  for (int i : which) {
    OpcItem& item = *server.items[static_cast<size_t>(i)];
    // A resolved node is kept, also across reconnects, so only items that failed before are looked
    // up again.
    if (!item.resolved)
      item.resolved = server.client->resolveItem(item.itemId, item.node) == status::Good;
    if (!item.resolved) {
      refused.push_back(i);
      continue;
    }
    // Each attempt takes a new handle, retries included, so a late notification for an older one
    // does not find the item.
    item.clientHandle = server.nextClientHandle++;
    MonitoredItemCreateRequest request;
    request.itemToMonitor.nodeId = item.node;
    request.clientHandle = item.clientHandle;
    request.samplingInterval = options_.rates.samplingMs;
    requests.push_back(request);
    asked.push_back(i);
  }
  std::vector<MonitoredItemCreateResult> results;
  // Asked in parts of the server's limit: a part that failed leaves the others created, and only
  // its own items wait for the retry.
  if (!requests.empty())
    server.client->createMonitoredItems(server.subscriptionId, requests, results);
  // Results belong to requests by position. If the counts differ they cannot be paired, and the
  // items asked for all go to the retry list.
  const bool answered = results.size() == requests.size();
  for (size_t k = 0; k < asked.size(); ++k) {
    OpcItem& item = *server.items[static_cast<size_t>(asked[k])];
    if (answered && isGood(results[k].statusCode)) {
      item.serverHandle = results[k].monitoredItemId;
      server.itemOfClientHandle[item.clientHandle] = asked[k];
    } else {
      refused.push_back(asked[k]);
    }
  }
  std::sort(refused.begin(), refused.end());
  // The parameter may be retryItems itself, as healthCheck passes it, so the list is replaced only
  // after its last use.
  server.retryItems = std::move(refused);
}

// Call with the table lock held, since it copies the item's fields; markUncertain and initialRead
// do.
void HostWorker::postItem(int s, int i, OpcItem& item) {
  outbox_.post({{hostIndex_, s, i}, item.value, item.quality, item.timestamp});
}

// Changes the quality alone: the last value and its timestamp stay and are posted again with it.
void HostWorker::markUncertain(int s, OpcServer& server) {
  std::lock_guard guard(table_.lock());
  for (size_t i = 0; i < server.items.size(); ++i) {
    server.items[i]->quality = kQualityUncertain;
    postItem(s, static_cast<int>(i), *server.items[i]);
  }
}

void HostWorker::initialRead() {
  StatusCode failure = status::Good;
  std::vector<OpcServer*> list = servers();
  for (size_t s = 0; s < list.size(); ++s) {
    OpcServer& server = *list[s];
    if (!server.connected()) continue;
    std::vector<ReadValueId> nodes;
    // Maps a result back to its item: if items 0 and 2 are resolved, result 1 belongs to item 2.
    std::vector<int> indices;
    for (size_t i = 0; i < server.items.size(); ++i)
      if (server.items[i]->resolved) {
        nodes.push_back({server.items[i]->node});
        indices.push_back(static_cast<int>(i));
      }
    if (nodes.empty()) continue;
    std::vector<DataValue> values;
    const StatusCode r = server.client->read(nodes, values);
    if (r != status::Good) {
      failure = r;
      continue;
    }
    std::lock_guard guard(table_.lock());
    for (size_t k = 0; k < indices.size(); ++k) {
      OpcItem& item = *server.items[static_cast<size_t>(indices[k])];
      // A value still to be written wins over the one just read, as in applyDataChanges.
      if (item.pendingWrite) continue;
      // A bad result clears the value but is stored as uncertain, not as the 0 daQuality would
      // give.
      if (isBad(values[k].status)) {
        item.value = {};
        item.quality = kQualityUncertain;
      } else {
        item.value = fromUa(values[k].value);
        item.valueType = values[k].value.type;
        item.quality = daQuality(values[k].status);
      }
      postItem(static_cast<int>(s), indices[k], item);
    }
  }
  if (failure == status::Good)
    journal(4, kJournalInfo,
            QStringLiteral("Операция чтения из OPC@%1 произведена успешно").arg(host_.name));
  else
    journal(2, kJournalOpcError,
            QStringLiteral("Операция чтения из OPC@%1 не произведена %2")
                .arg(host_.name, codeText(failure)));
}

// --- data changes ---

void HostWorker::pump(int ms) {
  const Deadline end = deadlineIn(ms);
  while (!stopping()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return;
    std::vector<OpcServer*> list = servers();
    int connected = 0;
    for (OpcServer* server : list) connected += server->connected() ? 1 : 0;
    // Without this sleep the loop would spin until the deadline, as there is no publish to wait
    // in.
    if (connected == 0) {
      sleepFor(static_cast<int>(left));
      return;
    }
    // Shares the time left: 1000 ms among four connected servers gives 250 ms each. The minimum of
    // 1 keeps the wait above zero when there are more servers than milliseconds. An early answer
    // leaves time for another round.
    const int slice = std::max(1, static_cast<int>(left) / connected);
    for (size_t s = 0; s < list.size() && !stopping(); ++s)
      if (list[s]->connected()) publishOnce(static_cast<int>(s), *list[s], slice);
  }
}

void HostWorker::publishOnce(int s, OpcServer& server, int waitMs) {
  PublishResponse response;
  bool received = false;
  const StatusCode r = server.client->publish(waitMs, response, received);
  // BadShutdown comes from our own stop, not from the server. The connection is kept then, so that
  // run can still close the session properly.
  if (r != status::Good) {
    // Lost or silent: the next health check finds the server failed and reconnects it.
    if (r != status::BadShutdown) server.client->disconnect();
    return;
  }
  if (received) applyDataChanges(table_, outbox_, {hostIndex_, s, -1}, server, response);
}

// Finds items by client handle and skips handles not in the map, such as those of an earlier
// subscription. The item part of serverAt is not used; the index found takes its place in the
// post.
void applyDataChanges(HostTable& table, Outbox& outbox, ItemLocation serverAt, OpcServer& server,
                      const PublishResponse& response) {
  if (response.dataChanges.empty()) return;
  std::lock_guard guard(table.lock());
  for (const MonitoredItemNotification& n : response.dataChanges) {
    const auto found = server.itemOfClientHandle.find(n.clientHandle);
    if (found == server.itemOfClientHandle.end()) continue;
    OpcItem& item = *server.items[static_cast<size_t>(found->second)];
    if (item.pendingWrite) continue;  // the component's value waits to be written
    item.value = fromUa(n.value.value);
    // A null value carries no type. Keeping the last known one lets toUa still convert a later
    // write for this node.
    if (!n.value.value.isNull()) item.valueType = n.value.value.type;
    item.quality = daQuality(n.value.status);
    item.timestamp = n.value.sourceTimestamp ? n.value.sourceTimestamp : n.value.serverTimestamp;
    outbox.post({{serverAt.host, serverAt.server, found->second},
                 item.value,
                 item.quality,
                 item.timestamp});
  }
}

// --- the health check and the write cycle ---

// A TCP connect to the host's endpoint: unprivileged programs cannot always send ICMP echoes,
// and an answering port says more about an OPC server than an answering host.
bool HostWorker::reachable() {
  EndpointUrl endpoint;
  if (!parseEndpointUrl(host_.name, endpoint)) return false;
  TcpSocket socket;
  return socket.connect(endpoint.host, endpoint.port, deadlineIn(options_.reachTimeoutMs)) ==
         status::Good;
}

void HostWorker::healthCheck() {
  const bool isReachable = reachable();
  // A stop also ends the connect attempt early, which would otherwise be recorded as an
  // unreachable host.
  if (stopping()) return;
  std::vector<OpcServer*> list = servers();
  if (isReachable) {
    for (size_t s = 0; s < list.size() && !stopping(); ++s) {
      OpcServer& server = *list[s];
      if (serverAnswers(server)) {
        if (!server.retryItems.empty()) addItems(static_cast<int>(s), server, server.retryItems);
        continue;
      }
      // Set before reconnecting, so that writeCycle at the end of this same check can restore the
      // stored values on the new connection.
      server.failureMark = true;
      disconnectServer(server);
      if (!connectServer(server)) {
        markUncertain(static_cast<int>(s), server);
        continue;
      }
      sleepFor(options_.reconnectSettleMs);
      addAllItems(static_cast<int>(s), server);
      journal(4, kJournalInfo,
              QStringLiteral("Переинициализация подключения OPC@%1").arg(host_.name));
    }
    writeCycle();
  } else if (host_.lastReachability != OpcHost::Reach::Unreachable) {
    // Runs on the change to unreachable only; further checks while the host stays down neither
    // post nor journal again.
    for (size_t s = 0; s < list.size(); ++s) markUncertain(static_cast<int>(s), *list[s]);
    journal(1, kJournalUnreachable,
            QStringLiteral("Хост %1 недоступен (0x%2)").arg(host_.name).arg(1));
  }
  host_.lastReachability = isReachable ? OpcHost::Reach::Reachable : OpcHost::Reach::Unreachable;
}

void HostWorker::writeCycle() {
  for (OpcServer* server : servers())
    if (!stopping() && server->connected()) writeServer(*server);
}

// Collects the writes under the table lock and sends them after releasing it.
void HostWorker::writeServer(OpcServer& server) {
  if (!serverAnswers(server)) return;
  const bool all = server.failureMark;
  server.failureMark = false;
  std::vector<WriteValue> writes;
  {
    std::lock_guard guard(table_.lock());
    for (auto& item : server.items) {
      // Output items with a value go out in each cycle, others when a write is pending or the
      // server had failed.
      const bool chosen = item->hasWriteValue && (all || item->pendingWrite || item->output);
      // Once this is cleared, values read or published by the server may overwrite the item again.
      item->pendingWrite = false;
      if (!chosen || !item->resolved) continue;
      WriteValue w;
      w.nodeId = item->node;
      // A value that does not convert to the node's type is left out without holding up the rest.
      if (!toUa(item->writeValue, item->valueType, w.value.value)) continue;
      w.value.mask = DataValue::HasValue;
      // A good value goes without a status code, so a server that refuses written codes
      // still takes it.
      if (item->writeQuality != kQualityGood) {
        w.value.mask |= DataValue::HasStatus;
        w.value.status = statusFromQuality(item->writeQuality);
      }
      writes.push_back(std::move(w));
    }
  }
  if (writes.empty()) return;
  std::vector<StatusCode> results;
  if (server.client->write(writes, results) != status::Good) return;
  // Values whose status code the server does not take go again without it.
  std::vector<WriteValue> again;
  for (size_t k = 0; k < results.size() && k < writes.size(); ++k)
    if (results[k] == kBadWriteNotSupported && (writes[k].value.mask & DataValue::HasStatus)) {
      again.push_back(writes[k]);
      // Drops the HasStatus bit; the status field itself keeps its value but is no longer marked
      // as present.
      again.back().value.mask = DataValue::HasValue;
    }
  if (!again.empty()) server.client->write(again, results);
}

}  // namespace opc
