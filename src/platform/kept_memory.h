#pragma once
// Memory for things kept until their owner goes, never given back one by one: the drives an
// area keeps. Taken from big blocks, each twice the size of the last, so that after its first
// few blocks a growing store of kept things stops going to the heap. Threads may take from it
// at once, without waiting on one another but to start a new block. When the owner goes its
// blocks are kept for the next one (the next area), up to kBlocksKept bytes in all: their
// memory is already in use, and needs no fresh pages.

#include <atomic>
#include <cstddef>
#include <memory_resource>
#include <mutex>

namespace parklot {

class KeptMemory final : public std::pmr::memory_resource {
 public:
  explicit KeptMemory(std::size_t firstBlock = kFirstBlock) : next_block_(firstBlock) {}
  KeptMemory(const KeptMemory&) = delete;
  KeptMemory& operator=(const KeptMemory&) = delete;
  ~KeptMemory() override;

  static constexpr std::size_t kFirstBlock = std::size_t{1} << 20;
  static constexpr std::size_t kLargestBlock = std::size_t{32} << 20;
  static constexpr std::size_t kBlocksKept = std::size_t{64} << 20;

  // Bytes handed out, and blocks taken for them.
  std::size_t used() const { return used_.load(std::memory_order_relaxed); }
  std::size_t blocks() const { return blocks_.load(std::memory_order_relaxed); }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  // Kept things are given back all at once, with the blocks.
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  // At the start of each block; what is handed out follows it.
  struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) Block {
    Block* previous;
    std::size_t size;                   // bytes after the header
    std::atomic<std::size_t> taken{0};  // of those
  };
  // A block of at least `size` bytes after its header, a kept one where there is one; `size`
  // becomes its own size.
  static void* TakeBlock(std::size_t& size);

  std::atomic<Block*> last_{nullptr};
  std::mutex grow_;  // held to start a new block
  std::size_t next_block_;
  std::atomic<std::size_t> used_{0};
  std::atomic<std::size_t> blocks_{0};
};

}  // namespace parklot
