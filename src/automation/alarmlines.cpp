/*
 * Packs alarms into one text, a row per alarm with five tab-separated fields, and unpacks it
 * again, dropping malformed rows.
 */
#include "automation/alarmlines.h"

#include <QStringList>

namespace automation {

namespace {

// Each control character becomes one space, tabs and line breaks included, so the row keeps
// exactly four tabs.
QString field(QString text) {
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = u' ';
  return text;
}

}  // namespace

QString encodeAlarmLines(const std::vector<AlarmLine>& lines) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(lines.size()));
  for (const AlarmLine& l : lines)
    out << QString::number(l.timeMs) + u'\t' + QString::number(l.priority) + u'\t' +
               field(l.state) + u'\t' + field(l.caption) + u'\t' + field(l.message);
  return out.join(u'\n');
}

std::vector<AlarmLine> decodeAlarmLines(const QString& text) {
  std::vector<AlarmLine> lines;
  for (const QString& row : text.split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList f = row.split(u'\t');
    // An empty caption still counts as a field, since split keeps empty parts here; four or six
    // fields drop the row.
    if (f.size() != 5) continue;
    bool timeOk = false, priorityOk = false;
    AlarmLine l{f[0].toLongLong(&timeOk), f[1].toInt(&priorityOk), f[2], f[3], f[4]};
    if (timeOk && priorityOk) lines.push_back(std::move(l));
  }
  return lines;
}

}  // namespace automation
