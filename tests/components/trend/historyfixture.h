#pragma once
// A small recorded history for the trend's tests, written through the SQLite store as a run
// records it.

#include <QString>
#include <cstdint>
#include <vector>

#include "history/historyvalue.h"
#include "history/sqlitestore.h"

namespace trendtest {

inline history::HistoryValue recorded(std::int64_t timeMs, const QString& caption, int contact,
                                      double number) {
  history::HistoryValue v;
  v.timeMs = timeMs, v.caption = caption, v.contact = contact;
  v.guid =
      QStringLiteral("{00000000-0000-0000-0000-0000000000") + QString::number(contact + 10) + u'}';
  v.contactName = QStringLiteral("Выход %1").arg(contact);
  v.kind = history::ValueKind::Float, v.number = number;
  return v;
}

inline bool writeHistory(const QString& path, const std::vector<history::HistoryValue>& values) {
  history::SqliteStore store(path);
  QString error;
  return store.open(error) && store.write(values, error);
}

}  // namespace trendtest
