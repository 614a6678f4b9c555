#pragma once
// Small blocks of memory kept for reuse: free lists by size class, one set per thread. A
// steady game makes and ends the same few kinds of thing all the time (coroutine frames, the
// objects of a payment, a burst's particles); with these it stops going to the heap for them.
// The lists only grow to the most blocks of a size alive at once.

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace parklot {

// At least the alignment of plain operator new. A block comes back with the size it was
// taken with.
void* TakeSmallBlock(std::size_t size);
void GiveBackSmallBlock(void* block, std::size_t size) noexcept;
// How many blocks this thread keeps for reuse.
std::size_t KeptSmallBlocks();

template <typename T>
struct SmallBlockAllocator {
  using value_type = T;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  SmallBlockAllocator() = default;
  template <typename U>
  SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(TakeSmallBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { GiveBackSmallBlock(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const SmallBlockAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using SmallVector = std::vector<T, SmallBlockAllocator<T>>;

}  // namespace parklot
