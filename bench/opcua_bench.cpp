// Decoding a Publish response stream as the server sends it: frames cut from the bytes, chunks
// assembled, responses decoded down to each item's value. Goal: at least 10^5 item values per
// second on one core.

#include <benchmark/benchmark.h>

#include <cmath>

#include "opc/ua/framing.h"
#include "opc/ua/services.h"

namespace {

using namespace opc::ua;

// `messages` Publish responses of `items` values each (doubles with status and timestamps, as
// the OPC client subscribes), cut into 8192-byte chunks.
QByteArray publishStream(int messages, int items) {
  QByteArray stream;
  std::uint32_t sequence = 1;
  for (int m = 0; m < messages; ++m) {
    PublishResponse publish;
    publish.subscriptionId = 1;
    publish.sequenceNumber = static_cast<std::uint32_t>(m + 1);
    publish.availableSequenceNumbers = {publish.sequenceNumber};
    publish.publishTime = currentDateTime();
    for (int i = 0; i < items; ++i) {
      DataValue dv;
      dv.mask = DataValue::HasValue | DataValue::HasStatus | DataValue::HasSourceTimestamp |
                DataValue::HasServerTimestamp;
      // The index runs on across messages, so the values vary: message 2, item 3 of 10 takes the
      // sine of 23. All lie between 15 and 25.
      dv.value = Variant::doubleValue(20 + 5 * std::sin(m * items + i));
      dv.sourceTimestamp = dv.serverTimestamp = publish.publishTime;
      publish.dataChanges.push_back({static_cast<std::uint32_t>(i), dv});
    }
    ResponseHeader header;
    header.timestamp = publish.publishTime;
    const QByteArray body = encodeResponse(header, publish);
    // A value takes 34 bytes here: 4 for the handle, 1 for the mask, 9 for the double variant, 4
    // for the status and 16 for the timestamps. So 1000 items need at least five chunks, while 1
    // or 10 fit in one.
    for (const QByteArray& chunk :
         buildSymmetricChunks("MSG", 1, 1, sequence, static_cast<std::uint32_t>(m + 1), body, 8192))
      stream += chunk;
    sequence = nextSequenceNumber(sequence);
  }
  return stream;
}

void BM_DecodePublishStream(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const int messages = 100;
  const QByteArray stream = publishStream(messages, items);
  std::int64_t values = 0;
  for (auto _ : state) {
    // New in each iteration, because the stream starts again at its first sequence number.
    FrameReader reader(65536);
    ChunkAssembler assembler(16 << 20, 4096);
    double sum = 0;
    // Fed in 64 KiB pieces, much like reads from a socket; a frame cut at the end of a piece is
    // finished by the next append.
    for (qsizetype at = 0; at < stream.size(); at += 65536) {
      reader.append(stream.constData() + at,
                    static_cast<size_t>(std::min<qsizetype>(65536, stream.size() - at)));
      for (;;) {
        Frame frame;
        bool have = false;
        if (reader.next(frame, have) != status::Good || !have) break;
        SecureChunk chunk;
        parseSecureChunk(frame, chunk);
        QByteArray body;
        bool complete = false;
        // A chunk that does not complete its message yields no body yet, so the next frame is
        // taken.
        if (assembler.add(chunk, body, complete) != status::Good || !complete) continue;
        ResponseHeader header;
        PublishResponse publish;
        decodeResponse(body, header, publish);
        for (const MonitoredItemNotification& n : publish.dataChanges) {
          double v = 0;
          n.value.value.toDouble(v);
          sum += v;
        }
        // Counts what was really decoded, so a dropped message lowers the rate. With 1000 items an
        // iteration should add 100 × 1000 = 100000 values, which at the goal takes one second.
        values += static_cast<std::int64_t>(publish.dataChanges.size());
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["values/s"] =
      benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_DecodePublishStream)->Arg(1)->Arg(10)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
