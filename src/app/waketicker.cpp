#include "app/waketicker.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace app {

WakeTicker::WakeTicker(std::function<void()> start, std::function<void()> stop)
    : m_start(std::move(start)), m_stop(std::move(stop)) {
  if (QAbstractEventDispatcher* dispatcher =
          QAbstractEventDispatcher::instance(QThread::currentThread()))
    m_awake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this] { onWake(); });
}

WakeTicker::~WakeTicker() {
  QObject::disconnect(m_awake);
}

void WakeTicker::setWanted(bool wanted) {
  m_wanted = wanted;
  setTicking(wanted);
}

void WakeTicker::onWake() {
  ++m_wakes;
  // A wake-up that ends an iteration in which a ticker ticked belongs to that tick: a ticker
  // stopped a moment ago does not start again for another's tick.
  const bool tickWake = s_ticks != m_ticksAtLastWake;
  m_ticksAtLastWake = s_ticks;
  if (!tickWake && m_wanted && !m_ticking) setTicking(true);
}

void WakeTicker::ticked() {
  // Every ticker's tick wakes the loop once itself; more wake-ups than ticks since this
  // ticker's previous tick mean other work.
  ++s_ticks;
  const std::uint64_t wakes = m_wakes - m_wakesAtLastTick;
  const std::uint64_t ticks = s_ticks - m_ticksAtLastTick;
  m_quietTicks = wakes <= ticks ? m_quietTicks + 1 : 0;
  m_wakesAtLastTick = m_wakes;
  m_ticksAtLastTick = s_ticks;
  if (m_quietTicks >= kQuietTicksToStop) setTicking(false);
}

void WakeTicker::setTicking(bool ticking) {
  if (ticking == m_ticking) return;
  m_ticking = ticking;
  m_quietTicks = 0;
  m_wakesAtLastTick = m_wakes;
  m_ticksAtLastTick = s_ticks;
  ticking ? m_start() : m_stop();
}

}  // namespace app
