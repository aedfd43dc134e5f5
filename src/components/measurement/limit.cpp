#include "faces.h"
#include "measurementcomponents.h"

namespace measurement {

Limit::Limit(const platform::Guid& clsid, const automation::ControlCreateParams& params)
    : MeasurementComponent(clsid, params) {
  fields().addReal(1, "Low", QStringLiteral("Нижняя граница"), m_low, -1e12, 1e12);
  fields().addReal(2, "High", QStringLiteral("Верхняя граница"), m_high, -1e12, 1e12);
  fields().addReal(3, "Hysteresis", QStringLiteral("Гистерезис"), m_hysteresis, 0, 1e12);
  fields().addInteger(4, "Precision", QStringLiteral("Знаков после запятой"), m_precision, 0, 15);
  fields().addInteger(5, "AlarmPriority", QStringLiteral("Приоритет тревоги"), m_alarmPriority, 1,
                      4);
  settingsChanged();
}

int Limit::onCreate() {
  static constexpr ContactSpec contacts[] = {
      {kIn, "Вход", "Контролируемое значение", true, kInSignal},
      {kOut, "В норме", "1, когда значение в границах", false, kOutBool},
  };
  if (createWithContacts(QStringLiteral("Допуск"), contacts, 52, 130, 26) != 0) return -1;
  if (isOperatorView()) {
    m_face = new LampFace(this);
    setInnerWidget(m_face);
  }
  return 0;
}

void Limit::settingsChanged() {
  m_check.setLimits({m_low, m_high, m_hysteresis});
}

void Limit::OnRunStateMessage(platform::WPARAM running) {
  MeasurementComponent::OnRunStateMessage(running);
  m_check.reset();
  // Makes the first verdict of a run go out even if it equals the last one of the previous run.
  m_sent = false;
}

void Limit::onValue(int contact, double value) {
  if (contact != kIn) return;
  const bool inRange = m_check.update(value);
  // The output changes only with the state, so a fast input does not flood its partners.
  if (!m_sent || inRange != m_lastSent) {
    sendBool(kOut, inRange);
    m_sent = true, m_lastSent = inRange;
    // The host's alarm follows the same verdict (the check's hysteresis is the alarm's deadband).
    if (!isOperatorView())
      FireEvent113(!inRange, value,
                   QStringLiteral("вне границ %1 … %2")
                       .arg(QString::number(m_low, 'f', m_precision),
                            QString::number(m_high, 'f', m_precision)),
                   m_alarmPriority);
  }
  show(value, inRange, true);
}

void Limit::show(double value, bool inRange, bool toTwin) {
  if (m_face) m_face->setState(QString::number(value, 'f', m_precision), inRange ? 1 : 0);
  if (toTwin)
    if (Limit* twin = twinAs<Limit>()) twin->show(value, inRange, false);
}

}  // namespace measurement
