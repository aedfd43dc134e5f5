#pragma once
// One pass over the values due: combined reads, decoded, each value with its quality.

#include <vector>

#include "devicesession.h"
#include "point.h"

namespace modbus {

struct Reading {
  double value = 0;
  int quality = 0;  // quality.h
};

struct CycleStats {
  int requests = 0;
};

// Reads `points` (one Reading each, in the same order). A block the device refuses with an
// exception is read again point by point, so one bad address spoils only its own value; after a
// timeout or a lost connection the rest get that quality without further requests.
std::vector<Reading> readPoints(DeviceSession& session, const std::vector<Point>& points,
                                bool combine = true, CycleStats* stats = nullptr);

}  // namespace modbus
