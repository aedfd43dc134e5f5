#pragma once
// The time window a trend shows: its end and span, and whether it follows the live values (its
// end is "now"). Zooming keeps the time under the mouse where it is; panning moves the window by
// what the mouse moved; following ends with a pan and comes back on request.

#include <cstdint>
#include <vector>

namespace trend {

class TimeWindow {
 public:
  static constexpr std::int64_t kMinSpanMs = 1'000;                  // one second
  static constexpr std::int64_t kMaxSpanMs = 31LL * 24 * 3'600'000;  // a month

  TimeWindow(std::int64_t spanMs = 600'000, std::int64_t endMs = 0);

  std::int64_t fromMs() const { return m_endMs - m_spanMs; }
  std::int64_t endMs() const { return m_endMs; }
  std::int64_t spanMs() const { return m_spanMs; }
  bool following() const { return m_following; }

  // While following, the window ends at `nowMs`.
  void advanceTo(std::int64_t nowMs);
  // Back to following, ending at `nowMs`.
  void follow(std::int64_t nowMs);
  void setSpan(std::int64_t spanMs);

  // Zooms by `factor` (< 1 in, > 1 out) about the point `x` of `width` pixels. While following,
  // the window keeps ending at the live edge.
  void zoomAt(double x, int width, double factor);
  // The mouse moved `dx` pixels to the right over `width`: the window shows earlier times and
  // stops following.
  void panBy(double dx, int width);

  // Pixel position of a time over `width`, and back.
  double xOf(std::int64_t timeMs, int width) const;
  std::int64_t timeAt(double x, int width) const;

 private:
  std::int64_t m_spanMs;
  std::int64_t m_endMs;
  bool m_following = true;
};

// The time labels of an axis: steps of 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30 min, 1, 2, 3,
// 6, 12 h, 1, 2, 7 days — the first at least `minPixels` apart — aligned in local time
// (`utcOffsetS` east of UTC).
struct AxisTick {
  std::int64_t timeMs;
  double x;
};
std::int64_t tickStepMs(std::int64_t spanMs, int width, int minPixels);
std::vector<AxisTick> axisTicks(const TimeWindow& window, int width, int minPixels,
                                std::int64_t utcOffsetS);

}  // namespace trend
