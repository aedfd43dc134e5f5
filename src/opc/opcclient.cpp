#include "opc/opcclient.h"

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
                      std::function<void()> wake) {
  stop();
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
  for (int h = 0; h < static_cast<int>(table_.hosts().size()); ++h) {
    workers_.push_back(std::make_unique<HostWorker>(table_, h, outbox_, options_));
    workers_.back()->start();
    write(4, kJournalInfo,
          QStringLiteral("Запускаю поток OPC для %1")
              .arg(table_.hosts()[static_cast<size_t>(h)]->name));
  }
}

void OpcClient::stop(ComponentSink& sink) {
  finishClosing();
  if (!workers_.empty()) {
    // The workers say goodbye to their servers (up to their grace period) on a thread of their
    // own, so the stop command does not wait for the network; what they hand over meanwhile
    // arrives as any value does.
    closer_ = std::thread([closing = std::move(workers_)] {
      // Asked of all at once, so each takes its grace period at the same time.
      std::vector<std::thread> stoppers;
      for (const auto& w : closing) stoppers.emplace_back([&w] { w->stop(); });
      for (auto& t : stoppers) t.join();
    });
    workers_.clear();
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
