/*
 * Keeps the tree of hosts, servers and items and finds its entries by name or index. Gathering
 * fills it through findOrAppend, write requests go through find and then item, and the tag
 * browser's entries come and go through appendServer and removeServer. The methods here take no
 * lock themselves: while workers run, the caller holds lock() around the call and the use of its
 * result, as requestWrite does.
 */
#include "opc/opctables.h"

#include "opc/ua/client.h"

namespace opc {

// A connected client is not enough: without a subscription id the server still counts as
// unconnected.
bool OpcServer::connected() const {
  return client && client->isConnected() && subscriptionId != 0;
}

HostTable::HostTable() = default;
HostTable::~HostTable() = default;

// A default location (all -1) or one past the end gives null. Later appends leave the returned
// pointer good, since the lists hold pointers; clear() ends it.
OpcItem* HostTable::item(const ItemLocation& at) {
  if (at.host < 0 || at.host >= static_cast<int>(hosts_.size())) return nullptr;
  auto& servers = hosts_[static_cast<size_t>(at.host)]->servers;
  if (at.server < 0 || at.server >= static_cast<int>(servers.size())) return nullptr;
  auto& items = servers[static_cast<size_t>(at.server)]->items;
  if (at.item < 0 || at.item >= static_cast<int>(items.size())) return nullptr;
  return items[static_cast<size_t>(at.item)].get();
}

namespace {

// Linear search for the first entry that the predicate `name` accepts.
template <class List, class Name>
int indexOf(const List& list, const Name& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (name(*list[i])) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool describesServer(const ua::ApplicationDescription& d, const QString& progId) {
  const QByteArray wanted = progId.toUtf8();
  return d.applicationUri == wanted || d.applicationName.text == wanted || d.productUri == wanted;
}

int HostTable::findHost(const QString& name) const {
  return indexOf(hosts_, [&](const OpcHost& h) { return h.name == name; });
}

int HostTable::findServer(int host, const QString& progId) const {
  if (host < 0 || host >= static_cast<int>(hosts_.size())) return -1;
  return indexOf(hosts_[static_cast<size_t>(host)]->servers,
                 [&](const OpcServer& s) { return s.progId == progId; });
}

// Does not look for an existing progId: a second entry for the same server may stand beside the
// components' own, and findServer returns the earlier one.
std::pair<int, int> HostTable::appendServer(const QString& host, const QString& progId,
                                            int connection) {
  int h = findHost(host);
  if (h < 0) {
    hosts_.push_back(std::make_unique<OpcHost>());
    hosts_.back()->name = host;
    h = static_cast<int>(hosts_.size()) - 1;
  }
  auto& servers = hosts_[static_cast<size_t>(h)]->servers;
  servers.push_back(std::make_unique<OpcServer>());
  servers.back()->progId = progId;
  servers.back()->browserConnection = connection;
  return {h, static_cast<int>(servers.size()) - 1};
}

std::pair<int, int> HostTable::findBrowserServer(int connection) const {
  for (size_t h = 0; h < hosts_.size(); ++h) {
    const int s = indexOf(hosts_[h]->servers,
                          [&](const OpcServer& e) { return e.browserConnection == connection; });
    if (s >= 0) return {static_cast<int>(h), s};
  }
  return {-1, -1};
}

void HostTable::removeServer(int host, int server) {
  if (host < 0 || host >= static_cast<int>(hosts_.size())) return;
  auto& servers = hosts_[static_cast<size_t>(host)]->servers;
  if (server < 0 || server >= static_cast<int>(servers.size())) return;
  // Moved out first, so the erase destroys only an empty pointer. Servers behind it shift down:
  // after removing 1 from 0, 1, 2, the old 2 is found at 1.
  retired_.push_back(std::move(servers[static_cast<size_t>(server)]));
  servers.erase(servers.begin() + server);
}

void HostTable::removeLastHostIfEmpty() {
  if (!hosts_.empty() && hosts_.back()->servers.empty()) hosts_.pop_back();
}

ItemLocation HostTable::find(const QString& host, const QString& server,
                             const QString& itemId) const {
  ItemLocation at;
  at.host = indexOf(hosts_, [&](const OpcHost& h) { return h.name == host; });
  if (at.host < 0) return {};
  const auto& servers = hosts_[static_cast<size_t>(at.host)]->servers;
  at.server = indexOf(servers, [&](const OpcServer& s) { return s.progId == server; });
  // `at` already holds the host, and valid() tests only that, so a fresh location is returned
  // instead of the half-filled one.
  if (at.server < 0) return {};
  const auto& index = servers[static_cast<size_t>(at.server)]->itemOfId;
  const auto found = index.find(itemId);
  if (found == index.end()) return {};
  at.item = found->second;
  return at;
}

ItemLocation HostTable::findOrAppend(const QString& host, const QString& server,
                                     const QString& itemId, bool& appended) {
  appended = false;
  ItemLocation at;
  at.host = indexOf(hosts_, [&](const OpcHost& h) { return h.name == host; });
  if (at.host < 0) {
    hosts_.push_back(std::make_unique<OpcHost>());
    hosts_.back()->name = host;
    at.host = static_cast<int>(hosts_.size()) - 1;
  }
  auto& servers = hosts_[static_cast<size_t>(at.host)]->servers;
  at.server = indexOf(servers, [&](const OpcServer& s) { return s.progId == server; });
  if (at.server < 0) {
    servers.push_back(std::make_unique<OpcServer>());
    servers.back()->progId = server;
    at.server = static_cast<int>(servers.size()) - 1;
  }
  // By an index: a project of thousands of items on one server made the gathering quadratic.
  OpcServer& entry = *servers[static_cast<size_t>(at.server)];
  // The size before the append is the new item's index: with three items stored, a new id maps to
  // 3 and the push below puts it there. A known id keeps its index and adds nothing. The map holds
  // only while items keep their positions.
  const auto [found, added] =
      entry.itemOfId.try_emplace(itemId, static_cast<int>(entry.items.size()));
  at.item = found->second;
  if (added) {
    entry.items.push_back(std::make_unique<OpcItem>());
    entry.items.back()->itemId = itemId;
    appended = true;
  }
  return at;
}

}  // namespace opc
