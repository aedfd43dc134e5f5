#include "history/csvexport.h"

#include <cmath>

namespace history {

QString csvField(const QString& text) {
  if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
      !text.contains(u'\r'))
    return text;
  QString quoted = text;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

bool exportCsv(HistoryStore& store, const HistoryQuery& query,
               const std::function<void(const QByteArray&)>& out, QString& error) {
  QByteArray chunk = "time,component,contact,value\n";
  const bool ok = store.read(
      query,
      [&](const HistoryValue& v) {
        const QString row = isoTimeUtc(v.timeMs) + u',' + csvField(v.caption) + u',' +
                            QString::number(v.contact) + u',' + csvField(valueText(v)) + u'\n';
        chunk += row.toUtf8();
        if (chunk.size() >= (1 << 16)) {
          out(chunk);
          chunk.clear();
        }
        return true;
      },
      error);
  if (ok) out(chunk);
  return ok;
}

bool exportAlarmsCsv(HistoryStore& store, const HistoryQuery& query,
                     const std::function<void(const QByteArray&)>& out, QString& error) {
  QByteArray chunk = "time,source,state,priority,message,value,user\n";
  const bool ok = store.readAlarmEvents(
      query,
      [&](const AlarmEventRow& r) {
        HistoryValue v;
        v.kind = ValueKind::Float, v.number = r.value;
        const QString value = std::isfinite(r.value) ? valueText(v) : QString();
        const QString row = isoTimeUtc(r.timeMs) + u',' + csvField(r.caption) + u',' + r.to + u',' +
                            QString::number(r.priority) + u',' + csvField(r.message) + u',' +
                            value + u',' + csvField(r.user) + u'\n';
        chunk += row.toUtf8();
        if (chunk.size() >= (1 << 16)) {
          out(chunk);
          chunk.clear();
        }
        return true;
      },
      error);
  if (ok) out(chunk);
  return ok;
}

}  // namespace history
