/*
 * Shows the session's alarm counts on a button and draws attention to new alarms. The listener
 * merely records that something happened and starts a short timer; refresh then recounts the whole
 * table, sets the text and decides on beep, blink and the onNewAlarm callback. The blink timer and
 * refresh share the marked look through applyLook.
 */
#include "app/alarmstatus.h"

#include <QApplication>
#include <QFontMetrics>

#include "platform/profile.h"
#include "project/session.h"
#include "runtime/alarmevents.h"

namespace app {

namespace {

bool settingOn(const char* entry, int fallback) {
  return platform::profile::getInt(QString::fromLatin1(platform::profile::kSettingsSection),
                                   QString::fromLatin1(entry), fallback) != 0;
}

constexpr int kCoalesceMs = 150;

}  // namespace

AlarmStatus::AlarmStatus(project::Session& session, QWidget* parent)
    : QToolButton(parent), m_session(session) {
  setObjectName(QStringLiteral("alarmStatus"));
  setAutoRaise(true);
  setToolTip(QStringLiteral("Тревоги: открыть список"));
  // A target that keeps its place while the counts change.
  QFont bold = font();
  bold.setBold(true);
  setMinimumWidth(
      QFontMetrics(bold).horizontalAdvance(QStringLiteral("Тревоги: 000, не квитировано: 000")) +
      16);
  m_coalesce.setSingleShot(true);
  m_coalesce.setInterval(kCoalesceMs);
  connect(&m_coalesce, &QTimer::timeout, this, [this] { refresh(); });
  m_blink.setInterval(kBlinkMs);
  connect(&m_blink, &QTimer::timeout, this, [this] { applyLook(!m_marked); });
  m_listener = runtime::addAlarmListener(
      [this](const project::Session& s, const alarms::AlarmRecord&, const alarms::Transition& t) {
        // The listener is handed the session along with each transition, and those of another
        // session must not affect this button.
        if (&s != &m_session) return;
        if (t.to == alarms::State::ActiveUnacknowledged) m_newAlarm = true;
        // A running timer is not restarted, so a steady stream of transitions cannot keep putting
        // the refresh off.
        if (!m_coalesce.isActive()) m_coalesce.start();
      });
  refresh();
}

AlarmStatus::~AlarmStatus() {
  // The listener captures this, so it must be gone before the object is.
  runtime::removeAlarmListener(m_listener);
}

void AlarmStatus::refresh() {
  // A direct call takes the place of a refresh still waiting on the timer.
  m_coalesce.stop();
  const alarms::AlarmTable& table = m_session.alarms();
  int annunciated = 0, activeUnacknowledged = 0;
  for (int i = 0; i < table.count(); ++i) {
    const alarms::State s = table.alarm(i).status.state;
    if (alarms::isAnnunciated(s)) ++annunciated;
    if (s == alarms::State::ActiveUnacknowledged) ++activeUnacknowledged;
  }
  m_annunciated = annunciated;
  m_activeUnacknowledged = activeUnacknowledged;
  setText(activeUnacknowledged > 0 ? QStringLiteral("Тревоги: %1, не квитировано: %2")
                                         .arg(annunciated)
                                         .arg(activeUnacknowledged)
                                   : QStringLiteral("Тревоги: %1").arg(annunciated));
  // An alarm acknowledged before the timer fired leaves no unacknowledged one to count, so it
  // neither beeps nor blinks unless another is active.
  const bool fresh = m_newAlarm && activeUnacknowledged > 0;
  m_newAlarm = false;
  if (activeUnacknowledged == 0) m_blink.stop();
  if (fresh) {
    if (settingOn("AlarmSound", 0)) QApplication::beep();
    if (settingOn("AlarmFlash", 1) && !m_blink.isActive()) {
      m_blink.start();
      applyLook(true);  // the blink starts marked, so the new alarm shows at once
    }
  }
  // While blinking, the timer toggles the look and a refresh must not disturb its rhythm; once the
  // blink has stopped, this line removes a mark it may have left on.
  if (!m_blink.isActive()) applyLook(activeUnacknowledged > 0);
  if (fresh && onNewAlarm) onNewAlarm();
}

void AlarmStatus::applyLook(bool marked) {
  m_marked = marked;
  setStyleSheet(marked ? QStringLiteral("QToolButton { background: #c00000; color: white; "
                                        "font-weight: bold; padding: 0 6px; }")
                       : QStringLiteral("QToolButton { padding: 0 6px; }"));
}

}  // namespace app
