#pragma once
// The status bar's alarm count: how many alarms are shown to the operator (active, or cleared and
// not acknowledged), marked while any is active and unacknowledged; a click opens the alarm pane.
// A new active alarm beeps when the profile's "AlarmSound" is 1 and makes the count blink until
// every active alarm is acknowledged when "AlarmFlash" is 1 (the default).

#include <QTimer>
#include <QToolButton>
#include <functional>

namespace project {
class Session;
}

namespace app {

class AlarmStatus : public QToolButton {
 public:
  static constexpr int kBlinkMs = 500;

  explicit AlarmStatus(project::Session& session, QWidget* parent = nullptr);
  ~AlarmStatus() override;

  // Counts again now (the table was emptied, or a test does not want to wait).
  void refresh();
  int annunciated() const { return m_annunciated; }
  int activeUnacknowledged() const { return m_activeUnacknowledged; }
  bool isBlinking() const { return m_blink.isActive(); }
  // The marked look (red) is on: always while an active alarm is unacknowledged, every other
  // blink while blinking.
  bool isMarked() const { return m_marked; }

  // A new alarm became active and unacknowledged (after the count was refreshed).
  std::function<void()> onNewAlarm;

 private:
  void applyLook(bool marked);

  project::Session& m_session;
  int m_listener = 0;
  int m_annunciated = 0, m_activeUnacknowledged = 0;
  bool m_newAlarm = false, m_marked = false;
  QTimer m_coalesce, m_blink;
};

}  // namespace app
