#pragma once
// A trend face in the browser. Its pens are the trend's linked inputs 1 … 4 (what the trend names
// its sources by: the linked component's caption and contact); the face's settings come from the
// component as the properties pane reads them:
//   "face": {"kind": "trend", "spanMs": 600000, "autoScale": true, "min": 0, "max": 100,
//            "gapMs": 10000, "pens": [{"pen": 1, "caption": "Синус_20с", "contact": 1,
//            "colour": "#ffd600", "source": FACE}, …]}
// "source" is the face of the linked component whose values the WebSocket pushes (-1 when it has
// none), which the browser appends to the pen as live points.
//
// GET /api/trend/ID?from=MS&to=MS&width=PX answers the recorded values of the pens over
// [from, to) as pixel columns (components/trend/core/decimation.h), read on a worker thread:
//   {"id": ID, "from": MS, "to": MS, "width": PX, "history": true, "error": "",
//    "pens": [{"pen": 1, "caption", "contact", "colour", "source",
//              "columns": [null | [min, max, first, last, joined 0|1], …]}, …]}
// Without a recording "history" is false and "columns" empty: the browser draws live points only.

#include <QJsonObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "components/trend/core/historyreader.h"

class QObject;
class QUrlQuery;

namespace project {
class Session;
}

namespace web {

inline constexpr int kMostTrendColumns = 4096;

struct TrendPen {
  int pen = 0;  // 1 … 4
  QString caption;
  int contact = 0;
  int sourceFace = -1;
};

// The linked pens of the trend face `operatorRecord`, by pen.
std::vector<TrendPen> trendPens(project::Session& session, int operatorRecord);
// The "face" object of a trend (its kind included).
QJsonObject trendFaceJson(project::Session& session, int operatorRecord);

struct TrendQuery {
  std::int64_t fromMs = 0, toMs = 0;
  int width = 0;
};
// from, to and width as whole numbers, to after from by at most the trend's longest span (a
// month), width 1 … kMostTrendColumns; false with the reason otherwise.
bool parseTrendQuery(const QUrlQuery& query, TrendQuery& out, QString& error);

// The reads of /api/trend: two at a time on threads of their own, at most kMostWaiting waiting
// (start answers false beyond that). `done` runs on the context's thread with the answer (at once
// when nothing is recorded); a read still under way when this goes is cancelled and waited for,
// so the context must outlive this.
class TrendReads {
 public:
  static constexpr int kMostWaiting = 8;
  TrendReads();
  ~TrendReads();
  bool start(project::Session& session, int operatorRecord, const TrendQuery& query,
             QObject* context, std::function<void(const QJsonObject&)> done);

 private:
  QThreadPool m_pool;
  std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> m_waiting = std::make_shared<std::atomic<int>>(0);
};

}  // namespace web
