/*
 * Sends 1 and then 0 from contact 1 on each timer timeout while the project runs. The run state
 * message starts and stops the timer, and only on the design twin. Property writes and loads both
 * go through setPeriod(), which keeps the period in range and brings the timer and the face in
 * line with it.
 */
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "basiccomponents.h"

namespace basic {

using namespace automation;

namespace {
// A period of 0 would pulse on every turn of the event loop and starve everything else.
constexpr std::int32_t kMinPeriodMs = 10;
// One day is 86,400,000 ms, which fits the 32-bit period and the timer's int interval.
constexpr std::int32_t kMaxPeriodMs = 24 * 60 * 60 * 1000;

QString faceText(std::int32_t period) {
  return QStringLiteral("Импульс %1 мс").arg(period);
}
}  // namespace

// The timer is a child of the component and is deleted with it. It exists from construction, so
// setPeriod() can use it before any run or face.
Pulse::Pulse(const platform::Guid& clsid, const ControlCreateParams& params)
    : BasicComponent(clsid, params), m_timer(new QTimer(this)) {
  QObject::connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
  useClassMembers(members());
}

const ClassMembers& Pulse::members() {
  static const ClassMembersOf<Pulse> table = [] {
    ClassMembersOf<Pulse> t;
    t.addProperty(
        1, QStringLiteral("Period"), VT_I4, [](Pulse& p) { return Variant::i4(p.m_period); },
        [](Pulse& p, const Variant& v) {
          p.setPeriod(v.toInt());
          p.setModified();
          return S_OK;
        },
        QStringLiteral("Период импульсов, мс"));
    return t;
  }();
  return table;
}

int Pulse::onCreate() {
  if (createWithContact(QStringLiteral("Импульс"), QStringLiteral("Импульс"),
                        QStringLiteral("Импульс раз в период"), 2, 3, 0, 100, 26) != 0)
    return -1;
  return 0;
}

void Pulse::buildFace() {
  m_face = new QLabel(faceText(m_period), this);
  m_face->setAlignment(Qt::AlignCenter);
  m_face->setFrameShape(QFrame::Panel);
  setInnerWidget(m_face);
}

void Pulse::setPeriod(std::int32_t period) {
  // A period of 0 becomes 10 and one of two days becomes one day.
  m_period = std::clamp(period, kMinPeriodMs, kMaxPeriodMs);
  // A running timer goes on with the new interval; a stopped one stays stopped.
  m_timer->setInterval(m_period);
  if (m_face) m_face->setText(faceText(m_period));
}

void Pulse::OnRunStateMessage(platform::WPARAM running) {
  BasicComponent::OnRunStateMessage(running);
  // The design twin carries the links; the operator twin only shows the period.
  if (isRunning() && !isOperatorView())
    m_timer->start(m_period);
  else
    m_timer->stop();
}

void Pulse::tick() {
  // A timeout outside a run sends nothing.
  if (!isRunning()) return;
  // Both values go out in the same tick, 1 first, so the contact is back at 0 before the next
  // pulse.
  SendContactValue(1, helpString(), 1, component_base::BUS_INT);
  SendContactValue(1, helpString(), 0, component_base::BUS_INT);
}

void Pulse::DoPropExchange(component_base::PropertyExchange& px) {
  ExchangeCommonProperties(px, 0x10000);
  // The exchange works on a copy, so a loaded number reaches m_period only through the limits in
  // setPeriod(): a stored 5 loads as 10.
  std::int32_t period = m_period;
  px.exchange(QStringLiteral("Period"), period, 1000);
  if (px.isLoading()) setPeriod(period);
}

}  // namespace basic
