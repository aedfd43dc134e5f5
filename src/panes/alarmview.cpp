/*
 * Shows the alarm list with its filter fields and command buttons, and passes the operator's
 * actions to the alarm commands. A change of an alarm reaches the listener, which schedules a
 * refresh of the model; the model's signals then restore the selection where needed and bring the
 * buttons up to date. A command goes the other way: selected rows become alarm indices, the
 * command applies its event to them, and the model is refreshed at once. Clock, user name and the
 * question for minutes are called through members, and the context menu works by clicking the same
 * buttons.
 */
#include "panes/alarmview.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "panes/alarmcommands.h"
#include "project/session.h"
#include "runtime/alarmevents.h"

namespace panes {

CAlarmView::CAlarmView(project::Session& session, QWidget* parent)
    : QWidget(parent),
      now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      user([] { return alarmUser(); }),
      m_session(session),
      m_model(session.alarms()),
      m_table(new QTableView(this)),
      m_text(new QLineEdit(this)),
      m_states(new QComboBox(this)),
      m_priorities(new QComboBox(this)),
      m_acknowledge(new QPushButton(QStringLiteral("Квитировать"), this)),
      m_acknowledgeAll(new QPushButton(QStringLiteral("Квитировать все"), this)),
      m_shelve(new QPushButton(QStringLiteral("Отложить..."), this)),
      m_unshelve(new QPushButton(QStringLiteral("Вернуть"), this)) {
  setObjectName(QStringLiteral("alarmPane"));
  // Answers 0 when the dialog is cancelled. The range starts at 1, so 0 cannot be a typed value.
  askMinutes = [this] {
    QInputDialog ask(this);
    ask.setWindowTitle(QStringLiteral("Отложить тревоги"));
    ask.setLabelText(QStringLiteral("Отложить на, минут:"));
    ask.setInputMode(QInputDialog::IntInput);
    ask.setIntRange(1, 24 * 60);
    ask.setIntValue(m_lastMinutes);
    // Wide enough for its title.
    ask.resize(std::max(ask.sizeHint().width(), 320), ask.sizeHint().height());
    return ask.exec() == QDialog::Accepted ? ask.intValue() : 0;
  };
  m_text->setPlaceholderText(QStringLiteral("Фильтр: источник или сообщение"));
  m_text->setClearButtonEnabled(true);
  // The entries stand in the order of AlarmStates, because applyFilter casts the index to that
  // enum. A state added or moved there must be added or moved here too.
  m_states->addItems({QStringLiteral("Кроме нормы"), QStringLiteral("Активные"),
                      QStringLiteral("Не квитированные"),
                      QStringLiteral("Отложенные и подавленные"), QStringLiteral("Все")});
  m_priorities->addItems({QStringLiteral("Все приоритеты"), QStringLiteral("Приоритет 1"),
                          QStringLiteral("Приоритеты 1–2"), QStringLiteral("Приоритеты 1–3")});

  // Setting the model also gives the table a new selection model and its columns. It therefore
  // comes before the column widths and before the connection to selectionChanged.
  m_table->setModel(&m_model);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setWordWrap(false);
  m_table->setContextMenuPolicy(Qt::CustomContextMenu);
  // Rows of one height and no sizing to contents: the view asks only for the rows it paints.
  m_table->verticalHeader()->hide();
  m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->horizontalHeader()->setHighlightSections(false);
  // Wide enough for the bold text of an unacknowledged alarm.
  QFont bold = m_table->font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  // The width of a sample text plus 16 pixels of room for the cell's margins.
  const auto fit = [&fm](const QString& sample) { return fm.horizontalAdvance(sample) + 16; };
  // Six widths for the columns from Time to Value. The seventh, AcknowledgedBy, is the last
  // section and stretches over what is left.
  const int widths[] = {fit(QStringLiteral("00.00.0000 00:00:00")),
                        fit(QStringLiteral("Источник тревоги")),
                        fit(QStringLiteral("вне границ -0.000 … 0.000 ...")),
                        fit(QStringLiteral("Приоритет")),
                        fit(alarms::stateText(alarms::State::ActiveUnacknowledged)),
                        fit(QStringLiteral("-0.000000e+00"))};
  for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
    m_table->setColumnWidth(c, widths[c]);

  auto* tools = new QHBoxLayout;
  tools->setContentsMargins(0, 0, 0, 0);
  tools->addWidget(m_text, 1);
  tools->addWidget(m_states);
  tools->addWidget(m_priorities);
  for (QPushButton* b : {m_acknowledge, m_acknowledgeAll, m_shelve, m_unshelve}) {
    // In a dialog an auto-default button would be pressed by Enter, so Enter in the filter field
    // could acknowledge alarms.
    b->setAutoDefault(false);
    tools->addWidget(b);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addLayout(tools);
  layout->addWidget(m_table, 1);

  // Connected after the boxes are filled, so filling them does not call applyFilter. Their first
  // entries match the default AlarmFilter the model already uses.
  connect(m_text, &QLineEdit::textChanged, this, [this] { applyFilter(); });
  connect(m_states, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
  connect(m_priorities, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
  connect(m_acknowledge, &QPushButton::clicked, this, [this] { acknowledgeSelected(); });
  connect(m_acknowledgeAll, &QPushButton::clicked, this, [this] { acknowledgeAllShown(); });
  connect(m_shelve, &QPushButton::clicked, this, [this] { shelveSelected(); });
  connect(m_unshelve, &QPushButton::clicked, this, [this] { unshelveSelected(); });
  connect(m_table, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { showMenu(at); });
  connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { updateCommands(); });
  // A refresh that changes the number of rows resets the model: the selection is put back on its
  // alarms (one that moves within the same number of rows follows by itself).
  connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { m_keptSelection = selectedAlarms(); });
  // Slots run in the order they were connected. The view connected its own in setModel above and
  // clears its selection first; connected earlier than that, this one would have its restored
  // selection wiped.
  connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
    restoreSelection();
    updateCommands();
  });
  // An alarm can change its state while the selection stays the same. selectionChanged is silent
  // then, so the buttons are updated here.
  connect(&m_model, &QAbstractItemModel::layoutChanged, this, [this] { updateCommands(); });

  // The listener hears of alarms in other sessions too, hence the comparison. It only schedules:
  // refreshing here would change the model's rows while a command may still be walking through
  // them.
  m_listener = runtime::addAlarmListener(
      [this](const project::Session& s, const alarms::AlarmRecord&, const alarms::Transition&) {
        if (&s == &m_session) m_model.scheduleRefresh();
      });
  updateCommands();
}

// The listener captured this view, so it must be gone before the view is; a later alarm would
// otherwise call into a destroyed object.
CAlarmView::~CAlarmView() {
  runtime::removeAlarmListener(m_listener);
}

void CAlarmView::applyFilter() {
  AlarmFilter f;
  f.text = m_text->text().trimmed();
  // A box without a current entry has index -1, which is taken as the first entry.
  f.states = static_cast<AlarmStates>(std::max(0, m_states->currentIndex()));
  const int p = m_priorities->currentIndex();
  // The index is itself the lowest priority shown: entry 2, for priorities 1 to 2, gives 2. Entry
  // 0 sets no limit.
  f.lowestPriority = p <= 0 ? alarms::AlarmTable::kLowestPriority : p;
  m_model.setFilter(f);
}

// Qt gives the selected rows in no promised order. Sorting them makes a command work from the top
// of the list to the bottom.
std::vector<int> CAlarmView::selectedAlarms() const {
  std::vector<int> rows;
  for (const QModelIndex& i : m_table->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  std::vector<int> alarms;
  for (int r : rows)
    if (const int a = m_model.alarmAt(r); a >= 0) alarms.push_back(a);
  return alarms;
}

// Whole rows are selected because selectedAlarms asks for selectedRows, which leaves out rows
// selected only in part. Alarms the new rows no longer show have row -1 and drop out of the
// selection.
void CAlarmView::restoreSelection() {
  QItemSelection selection;
  for (int a : m_keptSelection)
    if (const int r = m_model.rowOf(a); r >= 0)
      selection.select(m_model.index(r, 0), m_model.index(r, AlarmListModel::ColumnCount - 1));
  m_keptSelection.clear();
  if (!selection.isEmpty())
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CAlarmView::acknowledgeSelected() {
  acknowledgeAlarms(m_session, selectedAlarms(), user(), now());
  // Shows the result at once and stops the timer the listener has started for the same changes.
  m_model.refresh();
}

void CAlarmView::acknowledgeAllShown() {
  // What the operator sees: the rows as the last refresh left them.
  acknowledgeAlarms(m_session, m_model.rows(), user(), now());
  m_model.refresh();
}

// The list taken here only decides whether to ask at all. The dialog runs its own event loop, so
// the rows can be refreshed while it is open, and shelveSelectedFor reads the selection again
// afterwards.
void CAlarmView::shelveSelected() {
  const std::vector<int> alarms = selectedAlarms();
  if (alarms.empty()) return;
  const int minutes = askMinutes();
  if (minutes <= 0) return;
  m_lastMinutes = minutes;
  shelveSelectedFor(minutes);
}

void CAlarmView::shelveSelectedFor(int minutes) {
  shelveAlarms(m_session, selectedAlarms(), user(), now(), minutes);
  m_model.refresh();
}

void CAlarmView::unshelveSelected() {
  unshelveAlarms(m_session, selectedAlarms(), user(), now());
  m_model.refresh();
}

// A button is enabled when at least one selected alarm can use it, so a mixed selection enables
// several. One unacknowledged and one shelved alarm together enable acknowledging, shelving and
// returning. Shelving needs only a selection, whatever the states.
void CAlarmView::updateCommands() {
  const std::vector<int> selected = selectedAlarms();
  const alarms::AlarmTable& table = m_session.alarms();
  bool acknowledgeable = false, shelved = false;
  for (int a : selected) {
    if (!table.isValidIndex(a)) continue;
    const alarms::State s = table.alarm(a).status.state;
    acknowledgeable |=
        s == alarms::State::ActiveUnacknowledged || s == alarms::State::ClearedUnacknowledged;
    shelved |= s == alarms::State::Shelved;
  }
  m_acknowledge->setEnabled(acknowledgeable);
  // Looks at the shown rows, the same list acknowledgeAllShown works on; alarms hidden by the
  // filter do not enable the button.
  const bool anyToAcknowledge =
      std::any_of(m_model.rows().begin(), m_model.rows().end(), [&table](int a) {
        if (!table.isValidIndex(a)) return false;
        const alarms::State s = table.alarm(a).status.state;
        return s == alarms::State::ActiveUnacknowledged ||
               s == alarms::State::ClearedUnacknowledged;
      });
  m_acknowledgeAll->setEnabled(anyToAcknowledge);
  m_shelve->setEnabled(!selected.empty());
  m_unshelve->setEnabled(shelved);
}

void CAlarmView::showMenu(const QPoint& at) {
  QMenu menu(this);
  for (QPushButton* b : {m_acknowledge, m_acknowledgeAll, m_shelve, m_unshelve}) {
    QAction* a = menu.addAction(b->text());
    a->setEnabled(b->isEnabled());
    // click() does nothing on a disabled button, so an entry whose button was disabled while the
    // menu stood open has no effect.
    connect(a, &QAction::triggered, b, &QPushButton::click);
  }
  // For a scrolling view the requested position is in coordinates of the viewport, not of the
  // table widget with its header.
  menu.exec(m_table->viewport()->mapToGlobal(at));
}

}  // namespace panes
