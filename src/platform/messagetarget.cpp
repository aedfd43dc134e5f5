#include "platform/messagetarget.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/messages.h"

namespace platform {
namespace {

// Handles are handed out in sequence and never reused, so the table is an array indexed by
// handle, grown in chunks that are never freed: lookups need no lock, from any thread.
constexpr HWND kFirstHandle = 0x00010000;
constexpr size_t kChunkSize = 4096;
constexpr size_t kChunkCount = 65536;  // room for 268 million handles in one process

struct Chunk {
  std::atomic<MessageTarget*> entries[kChunkSize] = {};
};

std::atomic<Chunk*> g_chunks[kChunkCount] = {};
std::mutex g_growMutex;
std::atomic<HWND> g_nextHandle{kFirstHandle};

std::atomic<MessageTarget*>* slotOf(HWND handle, bool create) {
  if (handle < kFirstHandle) return nullptr;
  const size_t index = handle - kFirstHandle;
  const size_t chunk = index / kChunkSize;
  if (chunk >= kChunkCount) return nullptr;
  Chunk* c = g_chunks[chunk].load(std::memory_order_acquire);
  if (!c) {
    if (!create) return nullptr;
    std::lock_guard lock(g_growMutex);
    c = g_chunks[chunk].load(std::memory_order_acquire);
    if (!c) {
      c = new Chunk;
      g_chunks[chunk].store(c, std::memory_order_release);
    }
  }
  return &c->entries[index % kChunkSize];
}

}  // namespace

MessageTarget::MessageTarget() : m_handle(g_nextHandle.fetch_add(1)) {
  if (auto* slot = slotOf(m_handle, true)) slot->store(this, std::memory_order_release);
}

MessageTarget::~MessageTarget() {
  if (auto* slot = slotOf(m_handle, false)) slot->store(nullptr, std::memory_order_release);
  killAllTimers(m_handle);
}

LRESULT MessageTarget::windowProc(UINT, WPARAM, LPARAM) { return 0; }

bool isWindow(HWND handle) { return targetFromHandle(handle) != nullptr; }

MessageTarget* targetFromHandle(HWND handle) {
  auto* slot = slotOf(handle, false);
  return slot ? slot->load(std::memory_order_acquire) : nullptr;
}

}  // namespace platform
