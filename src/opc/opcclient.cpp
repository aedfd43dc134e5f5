#include "opc/opcclient.h"

#include <memory>

#include "opc/journaltexts.h"

namespace opc {

OpcClient::OpcClient(WorkerOptions options) : options_(std::move(options)) {}

OpcClient::~OpcClient() {
  // The components may be gone already: nothing is delivered on the way out.
  workers_.clear();
  finishClosing();
}

void OpcClient::finishClosing() {
  if (closer_.joinable()) closer_.join();
}

void OpcClient::start(const std::vector<OpcComponent>& components, JournalFn journal,
                      std::function<void()> wake, ComponentSink& sink) {
  stop(sink);
  // The workers being closed still read the table and write the outbox.
  finishClosing();
  journal_ = std::move(journal);
  auto write = [this](int level, std::uint32_t code, const QString& text) {
    if (journal_) journal_(level, code, text);
  };
  write(4, kJournalInfo, QStringLiteral("Сбор информации об OPC из компонентов."));
  gatherSources(table_, components);
  outbox_.take();
  outbox_.setWake(std::move(wake));
  const int hosts = static_cast<int>(table_.hosts().size());
  auto hostName = [this](int h) { return table_.hosts()[static_cast<size_t>(h)]->name; };
  for (int h = 0; h < hosts; ++h) {
    if (static_cast<int>(workers_.size()) >= options_.maxWorkers) {
      write(1, kJournalOpcError,
            QStringLiteral("Потоков OPC не больше %1: узлы с %2 (%3 из %4) не опрашиваются.")
                .arg(options_.maxWorkers)
                .arg(hostName(h))
                .arg(hosts - h)
                .arg(hosts));
      break;
    }
    auto worker = std::make_unique<HostWorker>(table_, h, outbox_, options_);
    if (!worker->start()) {
      // The system gives no more threads: the next host would fare no better.
      write(1, kJournalOpcError,
            QStringLiteral("Не удалось запустить поток OPC для %1: узлы с него (%2 из %3) не "
                           "опрашиваются.")
                .arg(hostName(h))
                .arg(hosts - h)
                .arg(hosts));
      break;
    }
    workers_.push_back(std::move(worker));
    write(4, kJournalInfo, QStringLiteral("Запускаю поток OPC для %1").arg(hostName(h)));
  }
}

void OpcClient::stop(ComponentSink& sink) {
  finishClosing();
  if (!workers_.empty()) {
    // The workers say goodbye to their servers (up to their grace period) on a thread of their
    // own, so the stop command does not wait for the network; what they hand over meanwhile
    // arrives as any value does.
    auto closing = std::make_shared<std::vector<std::unique_ptr<HostWorker>>>(std::move(workers_));
    workers_.clear();
    const int graceMs = options_.stopGraceMs;
    auto close = [closing, graceMs] {
      // Asked of all at once, so each takes its grace period at the same time.
      for (const auto& w : *closing) w->requestStop();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
      for (const auto& w : *closing) w->finishStop(deadline);
      closing->clear();
    };
    // Without a thread to spare, the stop waits for the goodbyes itself.
    if (!options_.startThread || !options_.startThread(closer_, close)) close();
  }
  deliverArrived(sink);
}

void OpcClient::requestWrite(const runtime::OpcRequest& r) {
  std::lock_guard guard(table_.lock());
  OpcItem* item = table_.item(table_.find(r.hostName, r.serverProgId, r.itemId));
  if (!item) return;
  item->value = r.value;
  item->quality = r.flag;
  item->writeValue = r.value;
  item->writeQuality = r.flag;
  item->hasWriteValue = true;
  item->pendingWrite = true;
}

void OpcClient::deliverArrived(ComponentSink& sink) {
  OutboxContents arrived = outbox_.take();
  for (const JournalLine& line : arrived.journal)
    if (journal_) journal_(line.level, line.code, line.text);
  for (const Arrival& a : arrived.arrivals) deliverArrival(table_, a, sink);
}

}  // namespace opc
