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
std::mutex spare_mutex;
std::vector<Spare>& SpareBlocks() {
  static auto* spares = new std::vector<Spare>();  // outlives every memory, even at exit
  return *spares;
}
std::size_t spare_bytes = 0;

}  // namespace

KeptMemory::~KeptMemory() {
  std::lock_guard lock(spare_mutex);
  while (last_) {
    Block* previous = last_->previous;
    const std::size_t size = last_->size;
    if (spare_bytes + size <= kBlocksKept) {
      SpareBlocks().push_back({last_, size});
      spare_bytes += size;
    } else {
      ::operator delete(static_cast<void*>(last_));
    }
    last_ = previous;
  }
}

void* KeptMemory::TakeBlock(std::size_t& size) {
  {
    std::lock_guard lock(spare_mutex);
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

std::size_t KeptMemory::used() const {
  std::lock_guard lock(mutex_);
  return used_;
}

std::size_t KeptMemory::blocks() const {
  std::lock_guard lock(mutex_);
  return blocks_;
}

void* KeptMemory::do_allocate(std::size_t bytes, std::size_t alignment) {
  static_assert(sizeof(Block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0);
  if (bytes == 0) bytes = 1;
  std::lock_guard lock(mutex_);
  const auto aligned = [alignment](char* p) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<char*>((at + alignment - 1) & ~(std::uintptr_t{alignment} - 1));
  };
  char* at = free_ ? aligned(free_) : nullptr;
  if (!at || at > end_ || static_cast<std::size_t>(end_ - at) < bytes) {
    // What is left of the last block is given up: a block is far bigger than a kept thing, and
    // a thing bigger than a block gets one of its own size. Blocks start aligned as plain
    // operator new aligns; a stricter alignment finds its place inside, hence the room for it.
    std::size_t room = std::max(next_block_, bytes + alignment);
    void* raw = TakeBlock(room);
    last_ = new (raw) Block{last_, room};
    free_ = static_cast<char*>(raw) + sizeof(Block);
    end_ = free_ + room;
    next_block_ = std::min(std::max(next_block_, room) * 2, std::max(kLargestBlock, next_block_));
    ++blocks_;
    at = aligned(free_);
  }
  free_ = at + bytes;
  used_ += bytes;
  return at;
}

}  // namespace parklot
