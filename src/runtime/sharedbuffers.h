#pragma once
// The buffers components ask the design view for (events 140, 148 and 158). Components know a
// buffer by its index in this list; the buffers belong to the open project and go with it.

#include <cstddef>
#include <cstdint>

namespace runtime {

// A zeroed buffer of `bytes` (at least one); returns its index.
int allocateSharedBuffer(std::size_t bytes);
// The buffer with the index, null when there is none.
std::uint8_t* sharedBuffer(int index);
// Its size in bytes; 0 when there is none.
std::size_t sharedBufferSize(int index);
int sharedBufferCount();
// Frees every buffer (the project is discarded).
void releaseSharedBuffers();

}  // namespace runtime
