#include "history/csvexport.h"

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

}  // namespace history
