#pragma once
// CAlarmView ("Тревоги"): the session's alarms in a table (AlarmListModel), a filter by text, state
// and priority, and the operator's commands: acknowledge the selected or all shown alarms, shelve
// the selected for some minutes, return them.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "panes/alarmlistmodel.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace project {
class Session;
}

namespace panes {

class CAlarmView : public QWidget {
 public:
  explicit CAlarmView(project::Session& session, QWidget* parent = nullptr);
  ~CAlarmView() override;

  AlarmListModel& model() { return m_model; }
  QTableView* table() const { return m_table; }
  QLineEdit* filterText() const { return m_text; }
  QComboBox* stateChoice() const { return m_states; }
  QComboBox* priorityChoice() const { return m_priorities; }

  // The alarms of the selected rows, in row order.
  std::vector<int> selectedAlarms() const;
  void acknowledgeSelected();
  void acknowledgeAllShown();
  // Asks for the minutes (askMinutes), then shelves the selected alarms.
  void shelveSelected();
  void shelveSelectedFor(int minutes);
  void unshelveSelected();

  // What the commands use; tests replace them.
  std::function<std::int64_t()> now;
  std::function<QString()> user;
  // The minutes to shelve for; 0 when the user cancelled.
  std::function<int()> askMinutes;

 private:
  void applyFilter();
  void restoreSelection();
  void updateCommands();
  void showMenu(const QPoint& at);

  project::Session& m_session;
  AlarmListModel m_model;
  QTableView* m_table;
  QLineEdit* m_text;
  QComboBox* m_states;
  QComboBox* m_priorities;
  QPushButton *m_acknowledge, *m_acknowledgeAll, *m_shelve, *m_unshelve;
  int m_listener = 0;
  int m_lastMinutes = 15;
  std::vector<int> m_keptSelection;
};

}  // namespace panes
