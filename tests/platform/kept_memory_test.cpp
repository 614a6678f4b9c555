// The memory an area keeps its drives in: room from big blocks, taken by several threads at once.

#include "platform/kept_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <thread>
#include <vector>

namespace parklot {
namespace {

struct Span {
  std::uintptr_t from;
  std::uintptr_t to;
};

// Every piece handed out is the caller's alone: none overlaps another, whoever took it.
void ExpectApart(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  for (std::size_t i = 1; i < spans.size(); ++i) ASSERT_LE(spans[i - 1].to, spans[i].from) << "piece " << i;
}

TEST(KeptMemoryTest, PiecesAreAlignedAndApartAndBigOnesGetABlockOfTheirOwn) {
  KeptMemory memory(1024);
  struct Case {
    std::size_t bytes;
    std::size_t alignment;
  };
  const Case cases[] = {{1, 1}, {3, 2}, {24, 8}, {0, 8}, {100, 16}, {64, 64}, {500, 4}, {4000, 8}, {7, 256}, {16, 16}};
  std::vector<Span> spans;
  std::size_t asked = 0;
  for (int round = 0; round < 20; ++round) {
    for (const Case& c : cases) {
      void* p = memory.allocate(c.bytes, c.alignment);
      const auto at = reinterpret_cast<std::uintptr_t>(p);
      EXPECT_EQ(at % c.alignment, 0u) << c.bytes << " bytes at " << c.alignment;
      std::memset(p, 0x5a, c.bytes);  // all of it is the caller's (the sanitizers would tell)
      spans.push_back({at, at + std::max<std::size_t>(c.bytes, 1)});
      asked += std::max<std::size_t>(c.bytes, 1);
    }
  }
  ExpectApart(spans);
  EXPECT_EQ(memory.used(), asked);
  // A 4000-byte piece does not fit a 1024-byte first block; the blocks grow twice over each time,
  // so far fewer blocks than pieces were taken.
  EXPECT_GE(memory.blocks(), 2u);
  EXPECT_LT(memory.blocks(), 20u);
}

TEST(KeptMemoryTest, ThreadsTakingAtOnceGetPiecesApart) {
  KeptMemory memory(4096);
  constexpr int kThreads = 4, kPieces = 2000;
  std::vector<std::vector<Span>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&memory, &mine = taken[static_cast<std::size_t>(t)], t] {
      for (int i = 0; i < kPieces; ++i) {
        const std::size_t bytes = static_cast<std::size_t>(8 + (i * 7 + t) % 200);
        void* p = memory.allocate(bytes, 8);
        std::memset(p, t, bytes);
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        mine.push_back({at, at + bytes});
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::vector<Span> all;
  for (const auto& mine : taken) all.insert(all.end(), mine.begin(), mine.end());
  ExpectApart(all);
}

TEST(KeptMemoryTest, ListsKeptInItKeepItWhenMovedAndGiveNothingBackUntilItGoes) {
  KeptMemory memory;
  std::pmr::vector<int> kept(&memory);
  kept.assign({1, 2, 3});
  const std::size_t used = memory.used();
  EXPECT_GT(used, 0u);
  std::pmr::vector<int> moved(std::move(kept));
  EXPECT_EQ(moved.get_allocator().resource(), &memory);
  moved.clear();
  moved.shrink_to_fit();
  EXPECT_EQ(memory.used(), used) << "a piece given back stays taken until the memory goes";
  EXPECT_TRUE(memory.is_equal(memory));
  EXPECT_FALSE(memory.is_equal(*std::pmr::new_delete_resource()));
}

}  // namespace
}  // namespace parklot
