/*
 * Turns the input contacts of a component record into groups of property rows, and the edited rows
 * back into a contact setting. inputContactsOf chooses the contacts, buildContactSettingRows adds
 * their rows and remembers the row numbers with a snapshot of the values shown. applyChangedRows
 * later compares the grid with that snapshot and carries over just the differences, while
 * shownRowValue returns the snapshot value of one row. Limits are optional numbers edited as text,
 * so limitText must format them the same way when filling and when comparing.
 */
#include "panes/contactsettingrows.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "panes/propertygrid/propertygrid.h"
#include "project/common.h"
#include "project/valueencoding.h"

namespace panes {

using propertygrid::EditorKind;
using propertygrid::ItemSpec;

// Collects declared inputs first, then contacts known from settings alone, and sorts at the end
// because the second pass appends out of order. An invalid record gives an empty list.
std::vector<InputContact> inputContactsOf(const project::CCommon& common, int record) {
  std::vector<InputContact> out;
  if (!common.isValidIndex(record)) return out;
  const project::ComponentRecord& r = common.record(record);
  int declaring = record;
  // An operator record without contacts of its own borrows the declarations of its twin, but the
  // settings below still come from the record itself. Without a twin it keeps its own empty
  // declarations.
  if (r.isOperatorView && common.record(record).contacts.presentCount() == 0) {
    const int twin = common.findTwin(record);
    if (twin >= 0) declaring = twin;
  }
  const project::ContactSlots& declared = common.record(declaring).contacts;
  // Contact numbers are slot positions counted from 1, outputs included: slots of types 1, 2, 4
  // give the input contacts 2 and 3.
  for (int i = 0; i < declared.presentCount(); ++i) {
    const project::ContactSlot& s = declared[i];
    // Even types are inputs (1 … 26; odd ones outputs).
    if (s.type >= 1 && s.type <= 26 && s.type % 2 == 0) out.push_back({i + 1, s.name});
  }
  // A setting whose contact is not among the declared inputs still gets a group, without a name,
  // so it stays visible. The search covers contacts added by this loop too, so a number is not
  // listed twice.
  for (const project::ContactSetting& s : r.contactSettings.entries())
    if (std::none_of(out.begin(), out.end(),
                     [&s](const InputContact& c) { return c.number == s.contact; }))
      out.push_back({s.contact, QString()});
  std::sort(out.begin(), out.end(),
            [](const InputContact& a, const InputContact& b) { return a.number < b.number; });
  return out;
}

namespace {

QString limitText(const std::optional<double>& v) {
  return v ? project::encoding::writeDouble(*v) : QString();
}

// Empty: no level; otherwise a finite number, with "." or ",".
bool readLimit(const QString& text, std::optional<double>& out) {
  // Text of blanks alone counts as empty and clears the level.
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    out.reset();
    return true;
  }
  bool ok = false;
  // The point is tried first and the comma second: "12,5" fails here, becomes "12.5" and gives
  // 12.5, whatever the system locale.
  double v = QLocale::c().toDouble(t, &ok);
  if (!ok) v = QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
  if (!ok || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// For rows without a range; the delay and the priority fill their own ItemSpec because they need a
// minimum, a maximum and spin buttons. Returns the row number that the group keeps.
int addRow(propertygrid::PropertyGrid& grid, int parent, EditorKind kind, const char* name,
           const char* description, const QVariant& value) {
  ItemSpec s;
  s.kind = kind;
  s.name = QString::fromUtf8(name);
  s.description = QString::fromUtf8(description);
  s.value = value;
  return grid.addItem(s, parent);
}

}  // namespace

std::vector<ContactSettingGroup> buildContactSettingRows(propertygrid::PropertyGrid& grid,
                                                         const std::vector<InputContact>& contacts,
                                                         const project::ContactSettings& settings) {
  std::vector<ContactSettingGroup> groups;
  for (const InputContact& c : contacts) {
    ContactSettingGroup g;
    g.contact = c;
    // This copy is the baseline for applyChangedRows and shownRowValue, so it must hold exactly
    // what the rows below are filled with.
    g.shown = settings.of(c.number);
    // Refers into g, so g may be moved into `groups` only after its last row is built.
    const project::ContactAlarmLimits& a = g.shown.alarm;
    ItemSpec heading;
    heading.kind = EditorKind::Group;
    // The number is substituted before the name, so a percent sign in a contact's name is not
    // taken for a placeholder.
    heading.name = c.name.isEmpty() ? QStringLiteral("Контакт %1").arg(c.number)
                                    : QStringLiteral("Контакт %1 «%2»").arg(c.number).arg(c.name);
    const int p = grid.addItem(heading);
    g.record =
        addRow(grid, p, EditorKind::YesNo, "Запись в историю",
               "Каждое значение, пришедшее на контакт, записывается в историю", g.shown.record);
    g.alarms = addRow(grid, p, EditorKind::YesNo, "Тревоги",
                      "Значения контакта проверяются по границам тревог", a.enabled);
    const char* empty = "Пусто: граница не задана";
    g.highHigh = addRow(grid, p, EditorKind::Text, "Верхняя аварийная граница", empty,
                        limitText(a.highHigh));
    g.high = addRow(grid, p, EditorKind::Text, "Верхняя предупредительная граница", empty,
                    limitText(a.high));
    g.low = addRow(grid, p, EditorKind::Text, "Нижняя предупредительная граница", empty,
                   limitText(a.low));
    g.lowLow =
        addRow(grid, p, EditorKind::Text, "Нижняя аварийная граница", empty, limitText(a.lowLow));
    g.deadband =
        addRow(grid, p, EditorKind::Real, "Зона нечувствительности",
               "Насколько значение должно вернуться за границу, чтобы тревога снялась", a.deadband);
    ItemSpec delay;
    delay.kind = EditorKind::Unsigned;
    delay.name = QStringLiteral("Задержка срабатывания, мс");
    delay.description = QStringLiteral("Сколько значение должно оставаться за границей");
    delay.minimum = 0;
    delay.maximum = static_cast<std::uint64_t>(project::kMaxOnDelayMs);
    delay.spin = true;
    // Given as unsigned to suit the editor kind; applyChangedRows reads it back with toULongLong.
    delay.value = qulonglong(a.onDelayMs);
    g.onDelay = grid.addItem(delay, p);
    ItemSpec priority;
    priority.kind = EditorKind::Unsigned;
    priority.name = QStringLiteral("Приоритет");
    priority.description = QStringLiteral("1 — высший … 4; аварийные границы на ступень выше");
    priority.minimum = 1;
    priority.maximum = 4;
    priority.spin = true;
    priority.value = qulonglong(a.priority);
    g.priority = grid.addItem(priority, p);
    g.message =
        addRow(grid, p, EditorKind::Text, "Текст сообщения", "Пусто: имя контакта", a.message);
    g.suppressed = addRow(grid, p, EditorKind::YesNo, "Подавлена проектом",
                          "Тревоги контакта подавлены по проекту", a.suppressedByDesign);
    groups.push_back(std::move(g));
  }
  return groups;
}

// Works on a copy of `setting`, not of the snapshot, so fields the user left alone keep the
// target's values. If the rows showed a high limit of 80, the target has 90 and just the priority
// was edited, the 90 stays.
bool applyChangedRows(const propertygrid::PropertyGrid& grid, const ContactSettingGroup& g,
                      project::ContactSetting& setting, int& refusedRow) {
  const project::ContactSetting& was = g.shown;
  project::ContactSetting next = setting;
  auto value = [&grid](int row) { return grid.item(row).value; };
  auto changedFlag = [&](int row, bool before, bool& field) {
    if (value(row).toBool() != before) field = value(row).toBool();
  };
  changedFlag(g.record, was.record, next.record);
  changedFlag(g.alarms, was.alarm.enabled, next.alarm.enabled);
  changedFlag(g.suppressed, was.alarm.suppressedByDesign, next.alarm.suppressedByDesign);
  // Member pointers let the four limits share one check. They are tested from highest to lowest,
  // so the first bad row in grid order is the one reported.
  const std::pair<int, std::optional<double> project::ContactAlarmLimits::*> limits[] = {
      {g.highHigh, &project::ContactAlarmLimits::highHigh},
      {g.high, &project::ContactAlarmLimits::high},
      {g.low, &project::ContactAlarmLimits::low},
      {g.lowLow, &project::ContactAlarmLimits::lowLow}};
  for (const auto& [row, member] : limits) {
    const QString text = value(row).toString();
    // Compared as text: an untouched row is not parsed again, while another spelling of the same
    // number counts as a change.
    if (text == limitText(was.alarm.*member)) continue;
    if (!readLimit(text, next.alarm.*member)) {
      refusedRow = row;
      return false;
    }
  }
  const double deadband = value(g.deadband).toDouble();
  // NaN differs from any number, so it gets past this test and is refused below. Zero is accepted.
  if (deadband != was.alarm.deadband) {
    if (!std::isfinite(deadband) || deadband < 0) {
      refusedRow = g.deadband;
      return false;
    }
    next.alarm.deadband = deadband;
  }
  const auto delay = static_cast<std::int64_t>(value(g.onDelay).toULongLong());
  // Too long a delay is cut to the maximum rather than refused.
  if (delay != was.alarm.onDelayMs) next.alarm.onDelayMs = std::min(delay, project::kMaxOnDelayMs);
  const int priority = static_cast<int>(value(g.priority).toULongLong());
  // Out-of-range priorities are pulled in: 0 becomes 1 and 9 becomes 4.
  if (priority != was.alarm.priority) next.alarm.priority = std::clamp(priority, 1, 4);
  if (value(g.message).toString() != was.alarm.message)
    next.alarm.message = value(g.message).toString();
  // The single write to the target, reached after all checks have passed.
  setting = next;
  return true;
}

// Returns values in the form the rows were given: limits as text, delay and priority as unsigned
// numbers. A row outside the group's fields, its heading included, gives an invalid QVariant. A
// row added in buildContactSettingRows needs its line here and in applyChangedRows.
QVariant shownRowValue(const ContactSettingGroup& g, int row) {
  const project::ContactSetting& s = g.shown;
  const project::ContactAlarmLimits& a = s.alarm;
  if (row == g.record) return s.record;
  if (row == g.alarms) return a.enabled;
  if (row == g.highHigh) return limitText(a.highHigh);
  if (row == g.high) return limitText(a.high);
  if (row == g.low) return limitText(a.low);
  if (row == g.lowLow) return limitText(a.lowLow);
  if (row == g.deadband) return a.deadband;
  if (row == g.onDelay) return qulonglong(a.onDelayMs);
  if (row == g.priority) return qulonglong(a.priority);
  if (row == g.message) return a.message;
  if (row == g.suppressed) return a.suppressedByDesign;
  return {};
}

}  // namespace panes
