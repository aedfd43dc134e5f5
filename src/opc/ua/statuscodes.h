// The OPC UA status codes this client produces or tests for, and their severity.
#pragma once

#include <cstdint>

namespace opc::ua {

using StatusCode = std::uint32_t;

namespace status {
// In these constants the top two bits give the severity (00 good, 01 uncertain, 10 bad) and the
// low 16 bits are zero. A new constant must keep both: the predicates below look at the top bits
// alone, and statusName compares with the low half cleared.
inline constexpr StatusCode Good = 0x00000000;
inline constexpr StatusCode UncertainInitialValue = 0x40920000;
inline constexpr StatusCode BadUnexpectedError = 0x80010000;
inline constexpr StatusCode BadInternalError = 0x80020000;
inline constexpr StatusCode BadCommunicationError = 0x80050000;
inline constexpr StatusCode BadEncodingError = 0x80060000;
inline constexpr StatusCode BadDecodingError = 0x80070000;
inline constexpr StatusCode BadEncodingLimitsExceeded = 0x80080000;
inline constexpr StatusCode BadTimeout = 0x800A0000;
inline constexpr StatusCode BadServiceUnsupported = 0x800B0000;
inline constexpr StatusCode BadShutdown = 0x800C0000;
inline constexpr StatusCode BadNothingToDo = 0x800F0000;
inline constexpr StatusCode BadTooManyOperations = 0x80100000;
inline constexpr StatusCode BadSecureChannelIdInvalid = 0x80220000;
inline constexpr StatusCode BadSessionIdInvalid = 0x80250000;
inline constexpr StatusCode BadSessionNotActivated = 0x80270000;
inline constexpr StatusCode BadNotWritable = 0x803B0000;
inline constexpr StatusCode BadNoMatch = 0x806F0000;
inline constexpr StatusCode BadTypeMismatch = 0x80740000;
inline constexpr StatusCode BadNoSubscription = 0x80790000;
inline constexpr StatusCode BadTcpMessageTypeInvalid = 0x807E0000;
inline constexpr StatusCode BadTcpMessageTooLarge = 0x80800000;
inline constexpr StatusCode BadTcpEndpointUrlInvalid = 0x80830000;
inline constexpr StatusCode BadSecureChannelClosed = 0x80860000;
inline constexpr StatusCode BadSequenceNumberInvalid = 0x80880000;
inline constexpr StatusCode BadNotConnected = 0x808A0000;
inline constexpr StatusCode BadInvalidArgument = 0x80AB0000;
inline constexpr StatusCode BadConnectionRejected = 0x80AC0000;
inline constexpr StatusCode BadConnectionClosed = 0x80AE0000;
inline constexpr StatusCode BadRequestTooLarge = 0x80B80000;
inline constexpr StatusCode BadResponseTooLarge = 0x80B90000;
}  // namespace status

// Tests the severity, not equality with Good: 0x00000480, a good code with info flags, passes here
// but differs from status::Good.
inline constexpr bool isGood(StatusCode s) {
  return (s >> 30) == 0;
}
inline constexpr bool isUncertain(StatusCode s) {
  return (s >> 30) == 1;
}
// Takes in the severity value 3 as well as 2, so for any code exactly one of the three predicates
// is true.
inline constexpr bool isBad(StatusCode s) {
  return (s >> 30) >= 2;
}

// The OPC DA quality a status code maps to: Good 192, Uncertain 64, Bad 0.
inline constexpr std::uint16_t daQuality(StatusCode s) {
  // 0x40920000 shifted by 30 gives 1, so it becomes 64; 0x800A0000 gives 2 and falls through to 0.
  // The reason within a severity is lost.
  return isGood(s) ? 192 : isUncertain(s) ? 64 : 0;
}

// A short name for journal texts ("BadTimeout"), or "0x%08X" for codes without one.
const char* statusName(StatusCode s);

}  // namespace opc::ua
