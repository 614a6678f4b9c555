// Free lists of coroutine frames, one set per thread. A frame handed back is kept for the next
// sequence of the same size class; the lists only grow to the most frames alive at once.

#include "platform/sequence.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept frame stays poisoned, so a sequence touching its frame after the end is still caught.
#define PARKLOT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define PARKLOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define PARKLOT_POISON(p, n) ((void)(p), (void)(n))
#define PARKLOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace parklot::detail {
namespace {

// Frames are rounded up to whole granules; the game's frames are a few hundred bytes, and
// larger ones (rare) go straight to the heap.
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;  // up to 4 KiB

struct KeptFrame {
  KeptFrame* next;
};

struct FramePool {
  KeptFrame* lists[kClasses] = {};
  std::size_t kept = 0;
  ~FramePool();
};

// Trivially destructible, so it can still be read while other objects of the thread (a
// scene held by a static) end after the pool: their frames then go straight back.
thread_local constinit bool pool_gone = false;
thread_local constinit FramePool pool;

FramePool::~FramePool() {
  for (std::size_t c = 0; c < kClasses; ++c) {
    while (KeptFrame* f = lists[c]) {
      PARKLOT_UNPOISON(f, (c + 1) * kGranule);
      lists[c] = f->next;
      ::operator delete(f);
    }
  }
  kept = 0;
  pool_gone = true;
}

// 0 for a frame too large to keep.
std::size_t ClassOf(std::size_t size) {
  const std::size_t granules = (size + kGranule - 1) / kGranule;
  return granules >= 1 && granules <= kClasses ? granules : 0;
}

}  // namespace

void* AllocateFrame(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c == 0 || pool_gone) return ::operator new(size);
  KeptFrame*& head = pool.lists[c - 1];
  if (KeptFrame* f = head) {
    PARKLOT_UNPOISON(f, c * kGranule);
    head = f->next;
    --pool.kept;
    return f;
  }
  return ::operator new(c * kGranule);
}

void FreeFrame(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c == 0 || pool_gone) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<KeptFrame*>(frame);
  f->next = pool.lists[c - 1];
  pool.lists[c - 1] = f;
  ++pool.kept;
  PARKLOT_POISON(f, c * kGranule);
}

std::size_t KeptFrames() { return pool_gone ? 0 : pool.kept; }

}  // namespace parklot::detail
