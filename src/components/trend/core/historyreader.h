#pragma once
// Reading the recorded values of a trend's pens: one query per source component over a time
// range, the pen's contact picked out of it, numbers only. The read runs on a thread of its own
// and hands its result back on the thread of a context object, so the user-interface thread
// never waits for the store.

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "decimation.h"
#include "trendpoints.h"

namespace trend {

// What a pen shows: a contact of a component, named by the caption it records under.
struct PenSource {
  QString caption;  // empty: the pen is not linked
  int contact = 0;
};

struct HistoryRequest {
  QString url;          // a --history URL
  QString projectFile;  // what a default path or site is made from
  std::vector<PenSource> pens;
  std::int64_t fromMs = 0, toMs = 0;        // [from, to)
  std::size_t maxPointsPerPen = 2'000'000;  // the newest are kept
};

struct HistoryResult {
  bool ok = false;
  QString error;
  std::vector<std::vector<TrendPoint>> pens;  // one per request pen, in time order
};

// Reads at once, on the calling thread; stops early (with ok false) when `cancel` is set.
HistoryResult readHistory(const HistoryRequest& request, const std::atomic<bool>& cancel);

// The recorded values of the request's pens over [fromMs, toMs) decimated to `columns` pixel
// columns as they are read (decimation.h): memory for the columns alone, however many values the
// store holds. The points up to `gapMs` before the window are read too, for the first column's
// join. Any thread; stops early (ok false) when `cancel` is set.
struct ColumnsResult {
  bool ok = false;
  QString error;
  std::vector<std::vector<Column>> pens;  // one per request pen
};
ColumnsResult readHistoryColumns(const HistoryRequest& request, int columns, std::int64_t gapMs,
                                 const std::atomic<bool>& cancel);

// One read at a time on a thread of its own. `done` runs on `context`'s thread unless the read
// was cancelled meanwhile. The context must outlive the reader: destroying the reader cancels
// and joins its thread.
class AsyncHistoryRead {
 public:
  AsyncHistoryRead() = default;
  ~AsyncHistoryRead();
  AsyncHistoryRead(const AsyncHistoryRead&) = delete;
  AsyncHistoryRead& operator=(const AsyncHistoryRead&) = delete;

  // False while a read is under way (the request is not taken).
  bool start(HistoryRequest request, QObject* context,
             std::function<void(const HistoryRequest&, HistoryResult&)> done);
  bool busy() const;
  void cancel();

 private:
  struct Shared {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> running{false};
  };
  std::shared_ptr<Shared> m_shared;
  std::thread m_thread;
};

}  // namespace trend
