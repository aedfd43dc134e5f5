/*
 * Turns the rows of a store into CSV text. In both exports the store calls a lambda for each row,
 * which formats one line and adds it to a ChunkedCsv; finish() hands out the rest only when the
 * read succeeded. Pieces handed out before a failure stay with the caller, so after false the
 * output is incomplete.
 */
#include "history/csvexport.h"

#include <cmath>

namespace history {

namespace {

// Rows in chunks of about 64 KiB: an export of a long history is never held whole.
class ChunkedCsv {
 public:
  ChunkedCsv(const char* header, const std::function<void(const QByteArray&)>& out)
      : m_chunk(header), m_out(out) {}
  void add(const QString& row) {
    m_chunk += row.toUtf8();
    // Checked after the whole row is in, so a piece ends at a row's end and may exceed 65536
    // bytes: 65500 held plus a row of 60 goes out as 65560.
    if (m_chunk.size() >= (1 << 16)) {
      m_out(m_chunk);
      m_chunk.clear();
    }
  }
  void finish() { m_out(m_chunk); }

 private:
  QByteArray m_chunk;
  // A reference, so the caller's function must outlive this object.
  const std::function<void(const QByteArray&)>& m_out;
};

}  // namespace

QString csvField(const QString& text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  QString quoted = text;
  // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too: 5"
  // pipe becomes "5"" pipe".
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

bool exportCsv(HistoryStore& store, const HistoryQuery& query,
               const std::function<void(const QByteArray&)>& out, QString& error) {
  ChunkedCsv csv("time,component,contact,value\n", out);
  const bool ok = store.read(
      query,
      [&](const HistoryValue& v) {
        csv.add(isoTimeUtc(v.timeMs) + u',' + csvField(v.caption) + u',' +
                QString::number(v.contact) + u',' + csvField(valueText(v)) + u'\n');
        return true;
      },
      error);
  if (ok) csv.finish();
  return ok;
}

bool exportAlarmsCsv(HistoryStore& store, const HistoryQuery& query,
                     const std::function<void(const QByteArray&)>& out, QString& error) {
  ChunkedCsv csv("time,source,state,priority,message,value,user\n", out);
  const bool ok = store.readAlarmEvents(
      query,
      [&](const AlarmEventRow& r) {
        // A temporary Float value, so that alarm values get the same number format as recorded
        // ones. NaN and infinity leave the field empty.
        HistoryValue v;
        v.kind = ValueKind::Float, v.number = r.value;
        const QString value = std::isfinite(r.value) ? valueText(v) : QString();
        csv.add(isoTimeUtc(r.timeMs) + u',' + csvField(r.caption) + u',' + r.to + u',' +
                QString::number(r.priority) + u',' + csvField(r.message) + u',' + value + u',' +
                csvField(r.user) + u'\n');
        return true;
      },
      error);
  if (ok) csv.finish();
  return ok;
}

}  // namespace history
