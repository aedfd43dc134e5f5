/*
 * Turns OPC request events into single requests and queues them until they are collected. An
 * event's three text lists are split and matched up item by item, and the results go into one
 * shared queue that drops its oldest entries when full. takeOpcRequests empties that queue.
 */
#include "runtime/opcrequests.h"

#include <QRegularExpression>
#include <algorithm>

#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"

namespace runtime {

using automation::Variant;

void recordOpcRequest(OpcRequest request) {
  auto& requests = recordedOpcRequests();
  requests.push_back(std::move(request));
  while (requests.size() > kMaxPendingOpcRequests) requests.pop_front();
}

namespace {

void recordEvent(ComponentEvent& e) {
  for (OpcRequest& r : splitOpcRequest(e.args)) recordOpcRequest(std::move(r));
}

}  // namespace

// Splits at semicolons but keeps a namespace with the identifier after it: ns=2;s=Tag;ns=3;i=5
// gives two items, ns=2;s=Tag and ns=3;i=5.
QStringList splitOpcList(const QString& text, Qt::SplitBehavior behavior) {
  static const QRegularExpression kNamespace(QStringLiteral("^(ns=\\d+|nsu=.*)$"));
  static const QRegularExpression kIdentifier(QStringLiteral("^[isgb]="));
  QStringList parts = text.split(u';', behavior);
  QStringList list;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i + 1 < parts.size() && kNamespace.match(parts[i]).hasMatch() &&
        kIdentifier.match(parts[i + 1]).hasMatch()) {
      list << parts[i] + u';' + parts[i + 1];
      // Skips the identifier just joined to its namespace.
      ++i;
    } else {
      list << parts[i];
    }
  }
  return list;
}

std::vector<OpcRequest> splitOpcRequest(std::span<const Variant> a) {
  std::vector<OpcRequest> requests;
  if (a.size() < 5) return requests;
  auto split = [](const QString& text) { return splitOpcList(text, Qt::SkipEmptyParts); };
  const QStringList lists[3] = {split(a[2].toText()), split(a[3].toText()), split(a[4].toText())};
  // One empty list drops the whole request, which also lets item call front below.
  if (lists[0].isEmpty() || lists[1].isEmpty() || lists[2].isEmpty()) return requests;
  qsizetype n = 0;
  for (const auto& l : lists) n = std::max(n, l.size());
  // A list shorter than the longest gives its first item to each request: sizes 3, 1 and 3 make
  // three requests sharing one middle item.
  auto item = [&](const QStringList& l, qsizetype i) { return l.size() == n ? l[i] : l.front(); };
  for (qsizetype i = 0; i < n; ++i)
    requests.push_back({a[0].value(), static_cast<std::uint8_t>(a[1].toInt()), item(lists[0], i),
                        item(lists[1], i), item(lists[2], i)});
  return requests;
}

std::deque<OpcRequest>& recordedOpcRequests() {
  static std::deque<OpcRequest> requests;
  return requests;
}

// Moves the requests out in arrival order; a second call returns nothing until new ones are
// recorded.
std::vector<OpcRequest> takeOpcRequests() {
  auto& requests = recordedOpcRequests();
  std::vector<OpcRequest> taken(std::make_move_iterator(requests.begin()),
                                std::make_move_iterator(requests.end()));
  requests.clear();
  return taken;
}

void registerOpcHandlers() {
  registerEventHandler(130, 130, recordEvent);
}

}  // namespace runtime
