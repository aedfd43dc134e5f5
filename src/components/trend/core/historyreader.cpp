#include "historyreader.h"

#include <QMetaObject>
#include <algorithm>
#include <functional>
#include <unordered_map>

#include "history/historyurl.h"

namespace trend {

namespace {

// Every number the store holds of the request's pens over [fromMs, toMs), handed to
// `take(pen, point)` in time order per pen: one query per source component, which its pens share.
bool readPenPoints(const HistoryRequest& request, std::int64_t fromMs, std::int64_t toMs,
                   const std::atomic<bool>& cancel, QString& error,
                   const std::function<void(std::size_t, TrendPoint)>& take) {
  history::HistoryLocation where;
  if (!history::parseHistoryUrl(request.url, where, error)) return false;
  std::unique_ptr<history::HistoryStore> store =
      history::makeHistoryStore(where, request.projectFile);
  if (!store) {
    error = QStringLiteral("no history store");
    return false;
  }
  if (!store->openForReading(error)) return false;
  std::vector<QString> captions;
  for (const PenSource& p : request.pens)
    if (!p.caption.isEmpty() &&
        std::find(captions.begin(), captions.end(), p.caption) == captions.end())
      captions.push_back(p.caption);
  for (const QString& caption : captions) {
    history::HistoryQuery query;
    query.fromMs = fromMs, query.toMs = toMs, query.caption = caption;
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
            if (p.contact == v.contact && p.caption == caption) take(i, {v.timeMs, number});
          }
          return true;
        },
        error);
    if (cancel.load()) {
      error = QStringLiteral("cancelled");
      return false;
    }
    if (!read) return false;
  }
  return true;
}

}  // namespace

HistoryResult readHistory(const HistoryRequest& request, const std::atomic<bool>& cancel) {
  HistoryResult result;
  result.pens.resize(request.pens.size());
  const std::size_t limit = std::max<std::size_t>(request.maxPointsPerPen, 1);
  const bool read = readPenPoints(
      request, request.fromMs, request.toMs, cancel, result.error,
      [&](std::size_t pen, TrendPoint point) {
        std::vector<TrendPoint>& points = result.pens[pen];
        points.push_back(point);
        // Only the newest `limit` are kept; dropping in halves keeps this linear.
        if (points.size() >= 2 * limit)
          points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(limit));
      });
  if (!read) return result;
  for (std::vector<TrendPoint>& points : result.pens)
    if (points.size() > limit)
      points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(limit));
  result.ok = true;
  return result;
}

ColumnsResult readHistoryColumns(const HistoryRequest& request, int columns, std::int64_t gapMs,
                                 const std::atomic<bool>& cancel) {
  ColumnsResult result;
  std::vector<ColumnDecimator> pens;
  pens.reserve(request.pens.size());
  for (std::size_t i = 0; i < request.pens.size(); ++i)
    pens.emplace_back(request.fromMs, request.toMs, columns, gapMs);
  const std::int64_t before = std::max<std::int64_t>(gapMs, 0);
  result.ok = readPenPoints(request, request.fromMs - before, request.toMs, cancel, result.error,
                            [&](std::size_t pen, TrendPoint point) { pens[pen].add(point); });
  for (ColumnDecimator& d : pens) result.pens.push_back(d.take());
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
