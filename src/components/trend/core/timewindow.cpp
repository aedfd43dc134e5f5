/*
 * Holds the arithmetic between the milliseconds of a time window and the pixels of a plot. The
 * window is stored as its end and span; the start is always derived, so each change touches one or
 * both of the two. While the window follows, its end is driven from outside through advanceTo;
 * panBy ends that and follow restores it. axisTicks takes its step from tickStepMs and its
 * positions from xOf.
 */
#include "timewindow.h"

#include <algorithm>
#include <cmath>

namespace trend {

TimeWindow::TimeWindow(std::int64_t spanMs, std::int64_t endMs)
    : m_spanMs(std::clamp(spanMs, kMinSpanMs, kMaxSpanMs)), m_endMs(endMs) {}

void TimeWindow::advanceTo(std::int64_t nowMs) {
  if (m_following) m_endMs = nowMs;
}

void TimeWindow::follow(std::int64_t nowMs) {
  m_following = true;
  m_endMs = nowMs;
}

void TimeWindow::setSpan(std::int64_t spanMs) {
  m_spanMs = std::clamp(spanMs, kMinSpanMs, kMaxSpanMs);
}

void TimeWindow::zoomAt(double x, int width, double factor) {
  if (width <= 0 || !(factor > 0) || !std::isfinite(factor)) return;
  const double fraction = m_following ? 1.0 : std::clamp(x / width, 0.0, 1.0);
  // The anchor is the time under the mouse. With a span of 600000, x at a quarter of the width and
  // factor 0.5, it lies 150000 after the start; the new span is 300000 and the end becomes anchor
  // + 225000, so the anchor is again a quarter in.
  const double anchor = static_cast<double>(fromMs()) + fraction * static_cast<double>(m_spanMs);
  const double wanted =
      std::clamp(static_cast<double>(m_spanMs) * factor, static_cast<double>(kMinSpanMs),
                 static_cast<double>(kMaxSpanMs));
  m_spanMs = static_cast<std::int64_t>(std::llround(wanted));
  if (!m_following)
    m_endMs = static_cast<std::int64_t>(
        std::llround(anchor + (1.0 - fraction) * static_cast<double>(m_spanMs)));
}

void TimeWindow::panBy(double dx, int width) {
  if (width <= 0 || !std::isfinite(dx)) return;
  m_following = false;
  m_endMs -= static_cast<std::int64_t>(std::llround(dx * static_cast<double>(m_spanMs) / width));
}

double TimeWindow::xOf(std::int64_t timeMs, int width) const {
  return static_cast<double>(timeMs - fromMs()) * width / static_cast<double>(m_spanMs);
}

std::int64_t TimeWindow::timeAt(double x, int width) const {
  if (width <= 0) return fromMs();
  return fromMs() +
         static_cast<std::int64_t>(std::llround(x * static_cast<double>(m_spanMs) / width));
}

std::int64_t tickStepMs(std::int64_t spanMs, int width, int minPixels) {
  static constexpr std::int64_t kS = 1'000, kM = 60 * kS, kH = 60 * kM, kD = 24 * kH;
  static constexpr std::int64_t steps[] = {
      kS,      2 * kS,  5 * kS, 10 * kS, 15 * kS, 30 * kS, kM,      2 * kM, 5 * kM, 10 * kM,
      15 * kM, 30 * kM, kH,     2 * kH,  3 * kH,  6 * kH,  12 * kH, kD,     2 * kD, 7 * kD};
  if (width <= 0) return steps[std::size(steps) - 1];
  // With 600000 ms over 400 pixels and minPixels 70, a minute takes 40 pixels and two minutes 80,
  // so two minutes is chosen.
  for (std::int64_t step : steps)
    if (static_cast<double>(step) * width / static_cast<double>(spanMs) >= minPixels) return step;
  return steps[std::size(steps) - 1];
}

std::vector<AxisTick> axisTicks(const TimeWindow& window, int width, int minPixels,
                                std::int64_t utcOffsetS) {
  std::vector<AxisTick> ticks;
  if (width <= 0) return ticks;
  const std::int64_t step = tickStepMs(window.spanMs(), width, minPixels);
  const std::int64_t offset = utcOffsetS * 1000;
  // The first multiple of the step in local time at or after the window's start.
  const std::int64_t local = window.fromMs() + offset;
  // Integer division rounds toward zero, so a positive start may land before the window: 125000
  // with step 60000 gives 120000, then 180000.
  std::int64_t t = (local / step) * step;
  if (t < local) t += step;
  for (t -= offset; t < window.endMs(); t += step) ticks.push_back({t, window.xOf(t, width)});
  return ticks;
}

}  // namespace trend
