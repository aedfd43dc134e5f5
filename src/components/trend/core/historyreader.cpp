#include "historyreader.h"

#include <QMetaObject>
#include <algorithm>
#include <unordered_map>

#include "history/historyurl.h"

namespace trend {

HistoryResult readHistory(const HistoryRequest& request, const std::atomic<bool>& cancel) {
  HistoryResult result;
  result.pens.resize(request.pens.size());
  history::HistoryLocation where;
  if (!history::parseHistoryUrl(request.url, where, result.error)) return result;
  std::unique_ptr<history::HistoryStore> store =
      history::makeHistoryStore(where, request.projectFile);
  if (!store) {
    result.error = QStringLiteral("no history store");
    return result;
  }
  if (!store->openForReading(result.error)) return result;
  // One query per component: its pens share it.
  std::vector<QString> captions;
  for (const PenSource& p : request.pens)
    if (!p.caption.isEmpty() &&
        std::find(captions.begin(), captions.end(), p.caption) == captions.end())
      captions.push_back(p.caption);
  const std::size_t limit = std::max<std::size_t>(request.maxPointsPerPen, 1);
  for (const QString& caption : captions) {
    history::HistoryQuery query;
    query.fromMs = request.fromMs, query.toMs = request.toMs, query.caption = caption;
    const bool read = store->read(
        query,
        [&](const history::HistoryValue& v) {
          if (cancel.load(std::memory_order_relaxed)) return false;
          double number = 0;
          if (v.kind == history::ValueKind::Float)
            number = v.number;
          else if (v.kind == history::ValueKind::Int)
            number = static_cast<double>(v.integer);
          else
            return true;  // a text has no place on a trend
          for (std::size_t i = 0; i < request.pens.size(); ++i) {
            const PenSource& p = request.pens[i];
            if (p.contact != v.contact || p.caption != caption) continue;
            std::vector<TrendPoint>& points = result.pens[i];
            points.push_back({v.timeMs, number});
            // Only the newest `limit` are kept; dropping in halves keeps this linear.
            if (points.size() >= 2 * limit)
              points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(limit));
          }
          return true;
        },
        result.error);
    if (cancel.load()) {
      result.error = QStringLiteral("cancelled");
      return result;
    }
    if (!read) return result;
  }
  for (std::vector<TrendPoint>& points : result.pens)
    if (points.size() > limit)
      points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(limit));
  result.ok = true;
  return result;
}

AsyncHistoryRead::~AsyncHistoryRead() {
  cancel();
  if (m_thread.joinable()) m_thread.join();
}

bool AsyncHistoryRead::busy() const {
  return m_shared && m_shared->running.load();
}

void AsyncHistoryRead::cancel() {
  if (m_shared) m_shared->cancelled = true;
}

bool AsyncHistoryRead::start(HistoryRequest request, QObject* context,
                             std::function<void(const HistoryRequest&, HistoryResult&)> done) {
  if (busy() || !context) return false;
  if (m_thread.joinable()) m_thread.join();  // finished: only its hand-over may still be queued
  m_shared = std::make_shared<Shared>();
  m_shared->running = true;
  m_thread = std::thread(
      [shared = m_shared, request = std::move(request), context, done = std::move(done)]() mutable {
        auto result = std::make_shared<HistoryResult>(readHistory(request, shared->cancelled));
        shared->running = false;
        if (shared->cancelled) return;
        // The context outlives this thread (its owner joins it first); an event queued for it is
        // dropped if it goes before the event is handled.
        QMetaObject::invokeMethod(
            context,
            [shared, result, request = std::move(request), done = std::move(done)] {
              if (!shared->cancelled) done(request, *result);
            },
            Qt::QueuedConnection);
      });
  return true;
}

}  // namespace trend
