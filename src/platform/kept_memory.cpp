#include "platform/kept_memory.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace parklot {
namespace {

// Blocks of memories gone, for the next to take: (start, bytes after the header).
struct Spare {
  void* raw;
  std::size_t size;
};
// These outlive every memory, even one that goes at exit.
std::mutex& SpareMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}
std::vector<Spare>& SpareBlocks() {
  static auto* spares = new std::vector<Spare>();
  return *spares;
}
std::size_t spare_bytes = 0;

}  // namespace

KeptMemory::~KeptMemory() {
  std::lock_guard lock(SpareMutex());
  Block* block = last_.load(std::memory_order_acquire);
  while (block) {
    Block* previous = block->previous;
    const std::size_t size = block->size;
    block->~Block();
    if (spare_bytes + size <= kBlocksKept) {
      SpareBlocks().push_back({block, size});
      spare_bytes += size;
    } else {
      ::operator delete(static_cast<void*>(block));
    }
    block = previous;
  }
}

void* KeptMemory::TakeBlock(std::size_t& size) {
  {
    std::lock_guard lock(SpareMutex());
    std::vector<Spare>& spares = SpareBlocks();
    // The smallest kept block that holds the request: a new memory grows through the blocks of
    // the last as that one did, and takes new ones only where it grows bigger.
    auto best = spares.end();
    for (auto it = spares.begin(); it != spares.end(); ++it) {
      if (it->size >= size && (best == spares.end() || it->size < best->size)) best = it;
    }
    if (best != spares.end()) {
      void* raw = best->raw;
      size = best->size;
      spare_bytes -= size;
      spares.erase(best);
      return raw;
    }
  }
  return ::operator new(size + sizeof(Block));
}

void* KeptMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
  static_assert(sizeof(Block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0);
  if (bytes == 0) bytes = 1;
  for (;;) {
    Block* block = last_.load(std::memory_order_acquire);
    if (block) {
      const auto data = reinterpret_cast<std::uintptr_t>(block + 1);
      std::size_t taken = block->taken.load(std::memory_order_relaxed);
      for (;;) {
        const std::uintptr_t at = (data + taken + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
        const std::size_t end = static_cast<std::size_t>(at - data) + bytes;
        if (end > block->size) break;
        // Each thread's piece is the room it moved the mark over: no two overlap.
        if (block->taken.compare_exchange_weak(taken, end, std::memory_order_relaxed)) {
          used_.fetch_add(bytes, std::memory_order_relaxed);
          return reinterpret_cast<void*>(at);
        }
      }
    }
    std::lock_guard lock(grow_);
    if (last_.load(std::memory_order_acquire) != block) continue;  // another thread started one
    // What is left of the last block is given up: a block is far bigger than a kept thing, and
    // a thing bigger than a block gets one of its own size. Blocks start aligned as plain
    // operator new aligns; a stricter alignment finds its place inside, hence the room for it.
    std::size_t room = std::max(next_block_, bytes + alignment);
    void* raw = TakeBlock(room);
    Block* fresh = new (raw) Block{block, room};
    next_block_ = std::min(std::max(next_block_, room) * 2, std::max(kLargestBlock, next_block_));
    blocks_.fetch_add(1, std::memory_order_relaxed);
    last_.store(fresh, std::memory_order_release);
  }
}

}  // namespace parklot
