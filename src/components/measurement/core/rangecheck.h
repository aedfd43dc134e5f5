#pragma once
// The limit component's decision, without widgets: is a value within [low, high], with a
// hysteresis so a value hovering at a limit does not make the output chatter. A value leaves the
// range the moment it passes a limit; it comes back only once it is `hysteresis` inside both.

namespace measurement {

struct RangeLimits {
  double low = 0;
  double high = 100;
  double hysteresis = 0;
};

class RangeCheck {
 public:
  void setLimits(const RangeLimits& limits) { m_limits = limits; }
  const RangeLimits& limits() const { return m_limits; }
  // Takes the next value and answers whether it is in range. The first value after reset() is
  // judged without hysteresis. NaN is out of range; low > high is an empty range.
  bool update(double value);
  void reset() { m_known = false; }

 private:
  RangeLimits m_limits;
  bool m_known = false;
  bool m_inRange = false;
};

}  // namespace measurement
