#pragma once
// Where recorded values go and come back from. One store is used by one thread at a time: the
// recorder's writer while a run records, the export on its own.

#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "history/alarmeventrow.h"
#include "history/historyvalue.h"

namespace history {

// What an export asks for: [fromMs, toMs), optionally one component's caption.
struct HistoryQuery {
  std::int64_t fromMs = std::numeric_limits<std::int64_t>::min();
  std::int64_t toMs = std::numeric_limits<std::int64_t>::max();
  QString caption;  // empty: every component
};

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;
  // Creates the store's tables when they are missing; false with `error` set otherwise.
  // A store of some other program, or of a later version, is refused and left as it is.
  virtual bool open(QString& error) = 0;
  // For reading only (the export): changes nothing, refuses what holds no history.
  virtual bool openForReading(QString& error) = 0;
  // One transaction: all of `values` or none of them.
  virtual bool write(const std::vector<HistoryValue>& values, QString& error) = 0;
  // Every value of `query` in time order (by arrival within one millisecond); `row` returns
  // false to stop early.
  virtual bool read(const HistoryQuery& query, const std::function<bool(const HistoryValue&)>& row,
                    QString& error) = 0;
  // Each contact (the component's GUID and the contact's number) that holds values of `query`,
  // once. The stores answer from their indexes; this default reads every value.
  virtual bool readContacts(const HistoryQuery& query,
                            const std::function<void(const QString& guid, int contact)>& found,
                            QString& error);
  // Removes values older than `beforeMs`, at most `batchRows` per transaction so that a writer
  // waits on none of them for long; `removed` counts what went.
  virtual bool removeBefore(std::int64_t beforeMs, int batchRows, std::int64_t& removed,
                            QString& error) = 0;
  // Alarm transitions, in a table of their own: one transaction for all of `rows`.
  virtual bool writeAlarmEvents(const std::vector<AlarmEventRow>& rows, QString& error) {
    (void)rows;
    error = QStringLiteral("history: this store keeps no alarm events");
    return false;
  }
  // Every transition in [query.fromMs, query.toMs) in time order (of one caption when it names
  // one); a store from before alarm events has none.
  virtual bool readAlarmEvents(const HistoryQuery& query,
                               const std::function<bool(const AlarmEventRow&)>& row,
                               QString& error) {
    (void)query, (void)row;
    error = QStringLiteral("history: this store keeps no alarm events");
    return false;
  }
};

}  // namespace history
