// Fuzz target: bytes as a server would send them, through the client's own receiving half (frame
// reader, secure chunk checks, chunk assembler) and the response decoder. Nothing may crash,
// hang or grow.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "opc/ua/receiver.h"
#include "opc/ua/services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace opc::ua;
  TransportLimits ours;
  ours.maxMessageSize = 1 << 20;
  ours.maxChunkCount = 64;
  ChannelReceiver receiver(ours);
  DecodeLimits limits;
  limits.maxStringLength = 1 << 20;
  limits.maxArrayLength = 100000;
  // Two read sizes, so frames split across reads are covered too.
  const size_t step = size > 0 && (data[0] & 1) ? 7 : 4096;
  for (size_t at = 0; at < size; at += step) {
    std::vector<ChannelReceiver::Message> finished;
    const StatusCode s = receiver.feed(reinterpret_cast<const char*>(data) + at,
                                       std::min(step, size - at), finished);
    for (const ChannelReceiver::Message& m : finished)
      if (m.status == status::Good) decodeAnyResponse(m.body, limits);
    if (s != status::Good) return 0;  // the client closes the connection here
  }
  return 0;
}
