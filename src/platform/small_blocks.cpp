#include "platform/small_blocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block stays poisoned, so a use after its end is still caught.
#define PARKLOT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PARKLOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PARKLOT_POISON(p, n) ((void)(p), (void)(n))
#define PARKLOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace parklot {
namespace {

// Blocks are rounded up to whole granules; what the game makes again and again is a few
// hundred bytes at most, and larger blocks (rare) go straight to the heap.
constexpr std::size_t kGranule = 32;
constexpr std::size_t kClasses = 128;  // up to 4 KiB

struct KeptBlock {
  KeptBlock* next;
};

struct BlockPool {
  KeptBlock* lists[kClasses] = {};
  std::size_t kept = 0;
  ~BlockPool();
};

// Trivially destructible, so it can still be read while other objects of the thread (a
// scene held by a static) end after the pool: their blocks then go straight back.
thread_local constinit bool pool_gone = false;
thread_local constinit BlockPool pool;

BlockPool::~BlockPool() {
  for (std::size_t c = 0; c < kClasses; ++c) {
    while (KeptBlock* b = lists[c]) {
      PARKLOT_UNPOISON(b, (c + 1) * kGranule);
      lists[c] = b->next;
      ::operator delete(b);
    }
  }
  kept = 0;
  pool_gone = true;
}

// 0 for a block too large to keep.
std::size_t ClassOf(std::size_t size) {
  const std::size_t granules = (size + kGranule - 1) / kGranule;
  return granules >= 1 && granules <= kClasses ? granules : 0;
}

}  // namespace

void* TakeSmallBlock(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c == 0 || pool_gone) return ::operator new(size);
  KeptBlock*& head = pool.lists[c - 1];
  if (KeptBlock* b = head) {
    PARKLOT_UNPOISON(b, c * kGranule);
    head = b->next;
    --pool.kept;
    return b;
  }
  return ::operator new(c * kGranule);
}

void GiveBackSmallBlock(void* block, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c == 0 || pool_gone) {
    ::operator delete(block);
    return;
  }
  auto* b = static_cast<KeptBlock*>(block);
  b->next = pool.lists[c - 1];
  pool.lists[c - 1] = b;
  ++pool.kept;
  PARKLOT_POISON(b, c * kGranule);
}

std::size_t KeptSmallBlocks() { return pool_gone ? 0 : pool.kept; }

}  // namespace parklot
