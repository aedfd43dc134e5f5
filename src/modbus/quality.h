#pragma once
// The quality a value comes with: 0 good, a positive number the device's exception code
// (2 illegal data address, …), a negative one a fault on our side of the wire.

#include <QString>

namespace modbus::quality {

constexpr int kGood = 0;
constexpr int kTimeout = -1;       // no answer within the response timeout
constexpr int kNoConnection = -2;  // the device does not take the connection
constexpr int kOutOfRange = -3;    // a value to write that the data type cannot hold
constexpr int kBadResponse = -4;   // an answer that does not fit the request

QString text(int quality);

}  // namespace modbus::quality
