/*
 * Turns a status code into text by searching a constant table for its upper 16 bits, and falls
 * back to hexadecimal digits in a per-thread buffer when no entry fits.
 */
#include "opc/ua/statuscodes.h"

#include <cstdio>

namespace opc::ua {

// The result is never null. Table names are literals that stay valid for good, but a hexadecimal
// text lasts only until this thread asks for another code without a name, so copy it before the
// next call. With flags set, 0x800A0480 is masked to 0x800A0000 and still gives "BadTimeout".
const char* statusName(StatusCode s) {
  struct Entry {
    StatusCode code;
    const char* name;
  };
  static constexpr Entry kNames[] = {
      {status::Good, "Good"},
      {status::UncertainInitialValue, "UncertainInitialValue"},
      {status::BadUnexpectedError, "BadUnexpectedError"},
      {status::BadInternalError, "BadInternalError"},
      {status::BadCommunicationError, "BadCommunicationError"},
      {status::BadEncodingError, "BadEncodingError"},
      {status::BadDecodingError, "BadDecodingError"},
      {status::BadEncodingLimitsExceeded, "BadEncodingLimitsExceeded"},
      {status::BadTimeout, "BadTimeout"},
      {status::BadServiceUnsupported, "BadServiceUnsupported"},
      {status::BadShutdown, "BadShutdown"},
      {status::BadNothingToDo, "BadNothingToDo"},
      {status::BadTooManyOperations, "BadTooManyOperations"},
      {status::BadSecureChannelIdInvalid, "BadSecureChannelIdInvalid"},
      {status::BadSessionIdInvalid, "BadSessionIdInvalid"},
      {status::BadSessionNotActivated, "BadSessionNotActivated"},
      {status::BadNotWritable, "BadNotWritable"},
      {status::BadNoMatch, "BadNoMatch"},
      {status::BadTypeMismatch, "BadTypeMismatch"},
      {status::BadNoSubscription, "BadNoSubscription"},
      {status::BadTcpMessageTypeInvalid, "BadTcpMessageTypeInvalid"},
      {status::BadTcpMessageTooLarge, "BadTcpMessageTooLarge"},
      {status::BadTcpEndpointUrlInvalid, "BadTcpEndpointUrlInvalid"},
      {status::BadSecureChannelClosed, "BadSecureChannelClosed"},
      {status::BadSequenceNumberInvalid, "BadSequenceNumberInvalid"},
      {status::BadNotConnected, "BadNotConnected"},
      {status::BadInvalidArgument, "BadInvalidArgument"},
      {status::BadConnectionRejected, "BadConnectionRejected"},
      {status::BadConnectionClosed, "BadConnectionClosed"},
      {status::BadRequestTooLarge, "BadRequestTooLarge"},
      {status::BadResponseTooLarge, "BadResponseTooLarge"},
  };
  // Only the code bits: the low 16 bits carry info flags (overflow, limits).
  const StatusCode code = s & 0xFFFF0000u;
  // An entry is found only if its own low 16 bits are zero, since the code compared has them
  // cleared.
  for (const Entry& e : kNames)
    if (e.code == code) return e.name;
  thread_local char text[16];
  // Prints the unmasked value, so the info flags stay visible. The text takes ten characters and a
  // terminator, which fits the 16 bytes.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(s));
  return text;
}

}  // namespace opc::ua
