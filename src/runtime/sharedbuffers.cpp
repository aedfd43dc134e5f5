/*
 * Hands out zeroed memory blocks to components and names them by their position in one
 * process-wide list. Blocks are only ever added or all released together, so an index stays valid
 * until releaseSharedBuffers(), after which numbering starts at 0 again.
 */
#include "runtime/sharedbuffers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "runtime/componentevents.h"
#include "runtime/eventhandlers.h"

namespace runtime {

using automation::Variant;

namespace {

struct Buffer {
  // When the list grows only the pointers move, so an address from sharedBuffer() holds until the
  // release.
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
};

std::vector<Buffer>& buffers() {
  static std::vector<Buffer> list;
  return list;
}

}  // namespace

int allocateSharedBuffer(std::size_t bytes) {
  const std::size_t size = std::max<std::size_t>(bytes, 1);
  buffers().push_back({std::make_unique<std::uint8_t[]>(size), size});
  return static_cast<int>(buffers().size() - 1);
}

std::uint8_t* sharedBuffer(int index) {
  return index >= 0 && index < sharedBufferCount()
             ? buffers()[static_cast<size_t>(index)].bytes.get()
             : nullptr;
}

std::size_t sharedBufferSize(int index) {
  return index >= 0 && index < sharedBufferCount() ? buffers()[static_cast<size_t>(index)].size : 0;
}

int sharedBufferCount() {
  return static_cast<int>(buffers().size());
}

void releaseSharedBuffers() {
  buffers().clear();
}

void registerBufferHandlers() {
  for (automation::DISPID dispid : {140, 148, 158}) {
    registerEventHandler(dispid, dispid, [](ComponentEvent& e) {
      if (!e.inDesignView() || e.args.size() < 5) return;
      // Event 140 has a fixed size; the others ask for a count of 8-byte elements, so 100 gives
      // 800 bytes. A negative count becomes 0 and ends as the one-byte minimum.
      const std::size_t bytes =
          e.dispid == 140 ? 2000000 : static_cast<std::size_t>(std::max(0, e.i4(2))) * 8;
      writeOut(e.args[3], Variant::i4(allocateSharedBuffer(bytes)));
      // An address does not fit the 32-bit parameter in a 64-bit process; components use the index.
      writeOut(e.args[4], Variant::i4(0));
    });
  }
}

}  // namespace runtime
