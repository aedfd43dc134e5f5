// Fuzz target: bytes as a server would send them, through the frame reader, the secure chunk
// headers, the chunk assembler and the response decoder. Nothing may crash, hang or grow.

#include <cstddef>
#include <cstdint>

#include "opc/ua/framing.h"
#include "opc/ua/services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace opc::ua;
  FrameReader reader(65536);
  ChunkAssembler assembler(1 << 20, 64);
  DecodeLimits limits;
  limits.maxStringLength = 1 << 20;
  limits.maxArrayLength = 100000;
  // Two steps sizes, so frames split across reads are covered too.
  const size_t step = size > 0 && (data[0] & 1) ? 7 : 4096;
  for (size_t at = 0; at < size; at += step) {
    reader.append(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
    for (;;) {
      Frame frame;
      bool have = false;
      if (reader.next(frame, have) != status::Good) return 0;  // the stream is unusable now
      if (!have) break;
      if (frame.is("ACK")) {
        TransportLimits server;
        decodeAcknowledge(frame.payload, server);
        continue;
      }
      if (frame.is("ERR")) {
        StatusCode code;
        QByteArray reason;
        decodeError(frame.payload, code, reason);
        continue;
      }
      SecureChunk chunk;
      if (parseSecureChunk(frame, chunk) != status::Good) continue;
      QByteArray body;
      bool complete = false;
      if (assembler.add(chunk, body, complete) == status::Good && complete)
        decodeAnyResponse(body, limits);
    }
  }
  return 0;
}
