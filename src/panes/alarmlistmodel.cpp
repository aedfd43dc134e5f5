/*
 * Keeps a filtered, sorted list of alarm indices and serves it to a Qt view as table rows. A new
 * filter or a reported table change only starts a timer; refresh then rebuilds the list together
 * with its inverse, from alarm to row, and tells the view through a reset or a layout change.
 * Cells are read from the table when asked for, so a cell can already show a new state while its
 * row still stands in the old order. Both lists must change together and only between the matching
 * Qt signals.
 */
#include "panes/alarmlistmodel.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <algorithm>

#include "alarms/alarmorder.h"
#include "runtime/alarmbanner.h"

namespace panes {

using alarms::AlarmRecord;

namespace {

QString timeText(std::int64_t ms) {
  // Zero or a negative time gives an empty cell instead of a date around 1970.
  if (ms <= 0) return {};
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The background of a row by the alarm's state; none for a normal one.
QVariant background(alarms::State s) {
  switch (s) {
    case alarms::State::ActiveUnacknowledged:
      return QBrush(QColor(255, 190, 190));
    case alarms::State::ActiveAcknowledged:
      return QBrush(QColor(255, 226, 180));
    case alarms::State::ClearedUnacknowledged:
      return QBrush(QColor(255, 250, 190));
    case alarms::State::Shelved:
    case alarms::State::Suppressed:
      return QBrush(QColor(225, 225, 225));
    case alarms::State::Normal:
      break;
  }
  return {};
}

}  // namespace

AlarmListModel::AlarmListModel(const alarms::AlarmTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(kAlarmRefreshMs);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { refresh(); });
  // m_stale starts as true, so this first call does the full rebuild and the rows exist before a
  // view is attached.
  refresh();
}

// The table is flat: a valid parent is a cell, and a cell has no children, so it must answer 0.
int AlarmListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int AlarmListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

int AlarmListModel::alarmAt(int row) const {
  return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)] : -1;
}

// The inverse list is as long as the table was at the last refresh. An alarm added since then lies
// beyond its end and counts as not shown.
int AlarmListModel::rowOf(int alarm) const {
  return alarm >= 0 && alarm < static_cast<int>(m_rowOfAlarm.size())
             ? m_rowOfAlarm[static_cast<std::size_t>(alarm)]
             : -1;
}

QVariant AlarmListModel::data(const QModelIndex& index, int role) const {
  // An invalid index has row -1, for which alarmAt answers -1, so asking before the validity test
  // below does no out-of-range read.
  const int alarm = alarmAt(index.row());
  // Rows may name alarms of a table emptied since the last refresh: they show nothing until then.
  if (!index.isValid() || !m_table.isValidIndex(alarm)) return {};
  const AlarmRecord& a = m_table.alarm(alarm);
  const alarms::State s = a.status.state;
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case Time:
          return timeText(a.raisedMs);
        case Source:
          return a.caption;
        case Message:
          return a.message;
        case Priority:
          return a.priority;
        case State:
          return s == alarms::State::Shelved
                     ? QStringLiteral("%1 до %2")
                           .arg(alarms::stateText(s),
                                QDateTime::fromMSecsSinceEpoch(a.status.shelvedUntilMs)
                                    .toString(QStringLiteral("HH:mm:ss")))
                     : alarms::stateText(s);
        case Value:
          // Seven significant digits, with an exponent where the number needs one: 1234.56789
          // shows as 1234.568.
          return QString::number(a.value, 'g', 7);
        case AcknowledgedBy:
          return alarms::acknowledgedByNow(a);
        default:
          return {};
      }
    case Qt::BackgroundRole:
      return background(s);
    case Qt::ForegroundRole:
      if (s == alarms::State::ActiveUnacknowledged) return QBrush(QColor(140, 0, 0));
      if (s == alarms::State::Shelved || s == alarms::State::Suppressed ||
          s == alarms::State::Normal)
        return QBrush(QColor(100, 100, 100));
      return {};
    case Qt::FontRole:
      if (s == alarms::State::ActiveUnacknowledged) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == Priority || index.column() == Value)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case kAlarmRole:
      return alarm;
    default:
      return {};
  }
}

QVariant AlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The titles stand in the order of the Column enum. A column added there without a title here
  // would leave a null pointer in the array and an empty header.
  static const char* const titles[ColumnCount] = {"Время",     "Источник", "Сообщение", "Приоритет",
                                                  "Состояние", "Значение", "Квитировал"};
  return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

void AlarmListModel::setFilter(const AlarmFilter& filter) {
  if (filter == m_filter) return;
  m_filter = filter;
  // The table's version and count do not move with the filter; without this mark refresh would
  // find nothing new and return early.
  m_stale = true;
  scheduleRefresh();
}

// A running timer is left alone, not restarted. The first change of a burst fixes the moment of
// the refresh; restarting on each change would put it off for as long as alarms keep coming.
void AlarmListModel::scheduleRefresh() {
  if (!m_timer.isActive()) m_timer.start();
}

bool AlarmListModel::showsBefore(const AlarmRecord& a, int ia, const AlarmRecord& b, int ib) {
  return alarms::showsBefore(a, ia, b, ib);
}

// State, priority and text must all agree. Priority 1 is the highest, so a lowestPriority of 2
// lets 1 and 2 through and drops 3.
bool AlarmListModel::passes(const AlarmFilter& filter, const AlarmRecord& alarm) {
  const alarms::State s = alarm.status.state;
  bool shown = true;
  switch (filter.states) {
    case AlarmStates::NotNormal:
      shown = s != alarms::State::Normal;
      break;
    case AlarmStates::Active:
      shown = s == alarms::State::ActiveUnacknowledged || s == alarms::State::ActiveAcknowledged;
      break;
    case AlarmStates::Unacknowledged:
      shown = s == alarms::State::ActiveUnacknowledged || s == alarms::State::ClearedUnacknowledged;
      break;
    case AlarmStates::Withdrawn:
      shown = s == alarms::State::Shelved || s == alarms::State::Suppressed;
      break;
    case AlarmStates::All:
      break;
  }
  if (!shown || alarm.priority > filter.lowestPriority) return false;
  return filter.text.isEmpty() || alarm.caption.contains(filter.text, Qt::CaseInsensitive) ||
         alarm.message.contains(filter.text, Qt::CaseInsensitive);
}

std::vector<int> AlarmListModel::orderedRows() const {
  return alarms::orderedAlarms(m_table,
                               [this](const AlarmRecord& a) { return passes(m_filter, a); });
}

bool AlarmListModel::refresh() {
  // Stopped before the early return below, so no refresh stays pending after a direct call,
  // whether or not it found a change.
  m_timer.stop();
  const std::uint64_t version = runtime::alarmTableVersion(m_table);
  // The count is compared besides the version, so a table that grew or shrank under an unchanged
  // version still leads to a rebuild.
  if (!m_stale && version == m_seenVersion && m_table.count() == m_seenCount) return false;
  m_stale = false;
  m_seenVersion = version;
  m_seenCount = m_table.count();
  ++m_refreshes;
  std::vector<int> rows = orderedRows();
  // The inverse of rows: for five alarms and rows {4, 0} it becomes {1, -1, -1, -1, 0}. It is
  // built in a local so that the old lists stay usable until the view has been warned.
  std::vector<int> rowOfAlarm(static_cast<std::size_t>(m_table.count()), -1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    rowOfAlarm[static_cast<std::size_t>(rows[r])] = static_cast<int>(r);
  // With another number of rows the model resets, and the view loses its selection. Whoever wants
  // to keep it must save it at modelAboutToBeReset, while the old rows are still in place.
  if (rows.size() != m_rows.size()) {
    beginResetModel();
    m_rows = std::move(rows);
    m_rowOfAlarm = std::move(rowOfAlarm);
    endResetModel();
    return true;
  }
  // Same number of rows: a layout change, so the selection follows its alarms to their new rows.
  emit layoutAboutToBeChanged();
  // Each persistent index is carried over by its alarm: old row to alarm through m_rows, then
  // alarm to new row through the local inverse. With rows {4, 0} becoming {0, 4}, an index on row
  // 0 moves to row 1. This needs the old m_rows, so the lists are replaced only after the loop. An
  // alarm that is no longer shown gets an invalid index and leaves the selection.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& p : before) {
    const int alarm = alarmAt(p.row());
    const int row = alarm >= 0 && alarm < static_cast<int>(rowOfAlarm.size())
                        ? rowOfAlarm[static_cast<std::size_t>(alarm)]
                        : -1;
    after << (row >= 0 ? createIndex(row, p.column()) : QModelIndex());
  }
  m_rows = std::move(rows);
  m_rowOfAlarm = std::move(rowOfAlarm);
  changePersistentIndexList(before, after);
  emit layoutChanged();
  // The layout change covers only the order. Values, texts and colours may have changed in rows
  // that did not move, so the whole range is announced for repainting; without rows there is no
  // range to name.
  if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
  return true;
}

}  // namespace panes
