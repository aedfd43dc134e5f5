#pragma once
// The rows of the alarm pane: a table model over the session's alarm table. A row holds only the
// alarm's index; its texts are made when the view paints it, so ten thousand alarms cost ten
// thousand integers. Alarms change at process speed, so changes are gathered and the rows are
// brought up to date (filtered and sorted) at most once per kAlarmRefreshMs, and only when the
// table's log has moved on or the filter changed.

#include <QAbstractTableModel>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "alarms/alarmtable.h"

namespace panes {

inline constexpr int kAlarmRefreshMs = 150;

enum class AlarmStates : std::uint8_t {
  NotNormal,       // everything the operator may have to deal with (the default)
  Active,          // the process is out of limit
  Unacknowledged,  // active or cleared, not yet acknowledged
  Withdrawn,       // shelved or suppressed
  All,
};

struct AlarmFilter {
  QString text;  // in the caption or the message, in any case; empty for all
  AlarmStates states = AlarmStates::NotNormal;
  int lowestPriority = alarms::AlarmTable::kLowestPriority;  // priorities 1 … this
  friend bool operator==(const AlarmFilter&, const AlarmFilter&) = default;
};

class AlarmListModel : public QAbstractTableModel {
 public:
  enum Column { Time, Source, Message, Priority, State, Value, AcknowledgedBy, ColumnCount };
  static constexpr int kAlarmRole = Qt::UserRole;  // the alarm's index in the table

  explicit AlarmListModel(const alarms::AlarmTable& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The alarm shown in `row`; -1 outside the rows.
  int alarmAt(int row) const;
  // The row that shows `alarm`; -1 when it is not shown.
  int rowOf(int alarm) const;
  const std::vector<int>& rows() const { return m_rows; }

  const AlarmFilter& filter() const { return m_filter; }
  void setFilter(const AlarmFilter& filter);

  // The table changed: the rows follow within kAlarmRefreshMs.
  void scheduleRefresh();
  bool isRefreshPending() const { return m_timer.isActive(); }
  // Brings the rows up to date now when the table or the filter changed; answers whether it did.
  // Rows in the same number keep the view's selection and current row through the change.
  bool refresh();
  // How many times the rows were rebuilt.
  int refreshCount() const { return m_refreshes; }

  // The order of the rows (alarms/alarmorder.h): active first, then cleared and unacknowledged,
  // then shelved or suppressed, then normal; within each the highest priority first, then the
  // latest raised.
  static bool showsBefore(const alarms::AlarmRecord& a, int ia, const alarms::AlarmRecord& b,
                          int ib);
  static bool passes(const AlarmFilter& filter, const alarms::AlarmRecord& alarm);

 private:
  std::vector<int> orderedRows() const;

  const alarms::AlarmTable& m_table;
  std::vector<int> m_rows;
  std::vector<int> m_rowOfAlarm;  // by alarm index, -1 when hidden
  AlarmFilter m_filter;
  std::uint64_t m_seenVersion = 0;
  int m_seenCount = 0;
  bool m_stale = true;
  int m_refreshes = 0;
  QTimer m_timer;
};

}  // namespace panes
