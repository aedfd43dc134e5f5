/*
 * Describes a trend face to the browser and answers its queries for recorded values. trendPens
 * finds the pens by walking the project's links, and both the face object and the history answer
 * are built on its result. A history request passes parseTrendQuery first, then TrendReads::start,
 * which takes what it needs from the session on the calling thread and hands copies to a worker.
 * The worker reads the columns, completes the answer and posts it back to the context's thread.
 */
#include "web/trendjson.h"

#include <QJsonArray>
#include <QMetaObject>
#include <QObject>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "automation/dispatchcall.h"
#include "components/trend/core/pencolours.h"
#include "components/trend/core/timewindow.h"
#include "platform/recordinghistory.h"
#include "project/common.h"
#include "project/session.h"
#include "web/pagesjson.h"

namespace web {

namespace {

constexpr int kPens = 4;

// Gives the fallback for a missing component, an unknown name, a failed read and a value that is
// not finite, which JSON could not carry.
double numberProperty(automation::IDispatch* d, const char* name, double fallback) {
  automation::DISPID id = 0;
  automation::Variant v;
  if (!d || automation::failed(d->getIdOfName(QString::fromLatin1(name), &id)) ||
      automation::failed(automation::getProperty(d, id, automation::VT_R8, v)))
    return fallback;
  const double x = v.toDouble();
  return std::isfinite(x) ? x : fallback;
}

QJsonObject penJson(const TrendPen& p) {
  // penRgb counts from 0, pens from 1. The colour is padded to six hex digits: 0x00ff00 gives
  // "#00ff00", not "#ff00".
  return QJsonObject{{QStringLiteral("pen"), p.pen},
                     {QStringLiteral("caption"), p.caption},
                     {QStringLiteral("contact"), p.contact},
                     {QStringLiteral("colour"),
                      QStringLiteral("#%1").arg(trend::penRgb(p.pen - 1), 6, 16, QChar(u'0'))},
                     {QStringLiteral("source"), p.sourceFace}};
}

// Held to 0 … 86400 s (a day) before the conversion; the default of 10 gives 10000 ms.
std::int64_t gapMsOf(project::Session& session, int operatorRecord) {
  const double seconds =
      numberProperty(session.common().record(operatorRecord).dispatch(), "GapSeconds", 10);
  return static_cast<std::int64_t>(std::clamp(seconds, 0.0, 86400.0) * 1000);
}

// An empty column becomes a null rather than being left out, so that the index in the array stays
// the pixel column.
QJsonValue columnJson(const trend::Column& c) {
  if (c.empty) return QJsonValue();
  return QJsonArray{c.minimum, c.maximum, c.first, c.last, c.joined ? 1 : 0};
}

}  // namespace

std::vector<TrendPen> trendPens(project::Session& session, int operatorRecord) {
  std::vector<TrendPen> pens;
  const project::CCommon& common = session.common();
  if (!common.isValidIndex(operatorRecord)) return pens;
  const platform::Guid guid = common.record(operatorRecord).guid();
  if (guid.isNull()) return pens;
  // One place per input, filled in whatever order the links come; pen 0 marks a free one.
  std::vector<TrendPen> byPen(kPens);
  for (int i = 0; i < common.recordCount(); ++i) {
    const project::ComponentRecord& r = common.record(i);
    if (!r.isFinishedLink()) continue;
    const project::LinkData& l = r.link;
    // The trend may stand at either end of a link; own and other are sorted out from this.
    const bool first = l.firstHostGuid == guid;
    if (!first && l.secondHostGuid != guid) continue;
    const int own = first ? l.firstContNum : l.secondContNum;
    const int other = first ? l.secondContNum : l.firstContNum;
    const platform::Guid& otherGuid = first ? l.secondHostGuid : l.firstHostGuid;
    // Passes over contacts outside the four inputs, a far end without a contact from 1 up, and a
    // link of the trend to itself.
    if (own < 1 || own > kPens || other < 1 || otherGuid == guid) continue;
    TrendPen& p = byPen[static_cast<std::size_t>(own - 1)];
    if (p.pen != 0) continue;  // the first source of an input names the pen, as on the desktop
    const auto& twins = common.recordsWithGuid(otherGuid);
    if (twins.empty()) continue;
    const project::ComponentRecord& source = common.record(twins.front());
    p = {own, source.caption, other, operatorRecordOf(common, source)};
  }
  // Drops the free places: with inputs 1 and 3 linked the result has two entries, pens 1 and 3.
  for (const TrendPen& p : byPen)
    if (p.pen != 0) pens.push_back(p);
  return pens;
}

QJsonObject trendFaceJson(project::Session& session, int operatorRecord) {
  automation::IDispatch* d = session.common().record(operatorRecord).dispatch();
  automation::DISPID id = 0;
  automation::Variant autoScale;
  // A setting that cannot be read counts as auto scaling on.
  const bool autoScaled =
      !d || automation::failed(d->getIdOfName(QStringLiteral("AutoScale"), &id)) ||
      automation::failed(automation::getProperty(d, id, automation::VT_BOOL, autoScale)) ||
      autoScale.toBool();
  QJsonArray pens;
  for (const TrendPen& p : trendPens(session, operatorRecord)) pens.append(penJson(p));
  // Clamped in milliseconds, so 600 s becomes 600000; the floor below keeps the number whole.
  const double span = std::clamp(numberProperty(d, "SpanSeconds", 600) * 1000,
                                 static_cast<double>(trend::TimeWindow::kMinSpanMs),
                                 static_cast<double>(trend::TimeWindow::kMaxSpanMs));
  return QJsonObject{
      {QStringLiteral("kind"), QStringLiteral("trend")},
      {QStringLiteral("spanMs"), std::floor(span)},
      {QStringLiteral("autoScale"), autoScaled},
      {QStringLiteral("min"), numberProperty(d, "ScaleMin", 0)},
      {QStringLiteral("max"), numberProperty(d, "ScaleMax", 100)},
      {QStringLiteral("gapMs"), static_cast<double>(gapMsOf(session, operatorRecord))},
      {QStringLiteral("pens"), pens}};
}

bool parseTrendQuery(const QUrlQuery& query, TrendQuery& out, QString& error) {
  // A missing item is an empty text, which toLongLong refuses. 2^53 is 9007199254740992, sixteen
  // digits, so 17 characters leave room for a sign.
  const auto whole = [&query](const char* name, std::int64_t& value) {
    bool ok = false;
    const QString text = query.queryItemValue(QString::fromLatin1(name));
    value = text.toLongLong(&ok);
    // Times within the JSON's exact integers (some 285 000 years), both ways of the epoch.
    return ok && text.size() <= 17 && std::llabs(value) < (std::int64_t{1} << 53);
  };
  std::int64_t width = 0;
  if (!whole("from", out.fromMs) || !whole("to", out.toMs) || !whole("width", width)) {
    error = QStringLiteral("expected from=MS&to=MS&width=PX as whole numbers");
    return false;
  }
  // Both times are below 2^53 in size here, so the difference cannot overflow.
  if (out.toMs <= out.fromMs || out.toMs - out.fromMs > trend::TimeWindow::kMaxSpanMs) {
    error = QStringLiteral("to must follow from by at most 31 days");
    return false;
  }
  if (width < 1 || width > kMostTrendColumns) {
    error = QStringLiteral("width must be 1 … %1").arg(kMostTrendColumns);
    return false;
  }
  out.width = static_cast<int>(width);
  return true;
}

TrendReads::TrendReads() {
  m_pool.setMaxThreadCount(2);
}

// The flag goes up before the wait, so reads can stop early and those still queued post no answer.
TrendReads::~TrendReads() {
  *m_cancel = true;
  m_pool.waitForDone();
}

bool TrendReads::start(project::Session& session, int operatorRecord, const TrendQuery& query,
                       QObject* context, std::function<void(const QJsonObject&)> done) {
  const std::vector<TrendPen> pens = trendPens(session, operatorRecord);
  QJsonObject answer{{QStringLiteral("id"), operatorRecord},
                     {QStringLiteral("from"), static_cast<double>(query.fromMs)},
                     {QStringLiteral("to"), static_cast<double>(query.toMs)},
                     {QStringLiteral("width"), query.width}};
  const platform::RecordingHistory where = platform::recordingHistory();
  // Nothing to read: done is called before start returns, with each pen listed and its columns
  // empty.
  if (where.url.isEmpty() || pens.empty()) {
    QJsonArray list;
    for (const TrendPen& p : pens) {
      QJsonObject o = penJson(p);
      o.insert(QStringLiteral("columns"), QJsonArray());
      list.append(o);
    }
    answer.insert(QStringLiteral("history"), !where.url.isEmpty());
    answer.insert(QStringLiteral("error"), QString());
    answer.insert(QStringLiteral("pens"), list);
    done(answer);
    return true;
  }
  // The count covers a read from its queueing to its end, so running reads take up places too. On
  // false, done is not called.
  if (m_waiting->load() >= kMostWaiting) return false;
  ++*m_waiting;
  trend::HistoryRequest request;
  request.url = where.url, request.projectFile = where.projectFile;
  request.fromMs = query.fromMs, request.toMs = query.toMs;
  // In the order of pens: the worker pairs read.pens[i] with pens[i].
  for (const TrendPen& p : pens) request.pens.push_back({p.caption, p.contact});
  const std::int64_t gapMs = gapMsOf(session, operatorRecord);
  // The context owns this (the server), which waits for its reads before it goes.
  m_pool.start([request, pens, gapMs, width = query.width, answer, context, cancel = m_cancel,
                waiting = m_waiting, done = std::move(done)]() mutable {
    const trend::ColumnsResult read = trend::readHistoryColumns(request, width, gapMs, *cancel);
    QJsonArray list;
    for (std::size_t i = 0; i < pens.size(); ++i) {
      QJsonObject o = penJson(pens[i]);
      QJsonArray columns;
      if (read.ok)
        for (const trend::Column& c : read.pens[i]) columns.append(columnJson(c));
      o.insert(QStringLiteral("columns"), columns);
      list.append(o);
    }
    answer.insert(QStringLiteral("history"), true);
    answer.insert(QStringLiteral("error"), read.ok ? QString() : read.error);
    answer.insert(QStringLiteral("pens"), list);
    // Before the test of cancel, so that the place is given back on either path.
    --*waiting;
    if (*cancel) return;
    QMetaObject::invokeMethod(
        context, [answer, done = std::move(done)] { done(answer); }, Qt::QueuedConnection);
  });
  return true;
}

}  // namespace web
