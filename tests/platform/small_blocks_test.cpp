// The kept small blocks behind coroutine frames, objects and components.

#include "platform/small_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace parklot {
namespace {

TEST(SmallBlocksTest, ABlockGivenBackIsKeptForTheNextOfItsSizeOnly) {
  struct Case {
    std::size_t size;
    bool kept;
  };
  const Case cases[] = {{1, true}, {32, true}, {33, true}, {700, true}, {4096, true}, {4097, false}, {100000, false}};
  for (const Case& c : cases) {
    void* block = TakeSmallBlock(c.size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << c.size;
    std::memset(block, 0xab, c.size);  // all of it is the caller's
    const std::size_t before = KeptSmallBlocks();
    GiveBackSmallBlock(block, c.size);
    EXPECT_EQ(KeptSmallBlocks(), before + (c.kept ? 1 : 0)) << c.size;
    void* again = TakeSmallBlock(c.size);
    EXPECT_EQ(KeptSmallBlocks(), before) << c.size << ": taken back out";
    GiveBackSmallBlock(again, c.size);
  }
}

TEST(SmallBlocksTest, BlocksAliveTogetherNeverShareMemory) {
  // Sizes from different classes and the same class, given back and taken again in between.
  std::vector<std::pair<unsigned char*, std::size_t>> live;
  for (int round = 0; round < 4; ++round) {
    for (std::size_t size : {8u, 24u, 100u, 100u, 500u, 3000u}) {
      auto* b = static_cast<unsigned char*>(TakeSmallBlock(size));
      std::memset(b, static_cast<int>(live.size() & 0xff), size);
      live.emplace_back(b, size);
    }
    // Give back every other one; the next round takes them again.
    for (std::size_t i = live.size(); i-- > 0;) {
      if (i % 2 == 0) continue;
      GiveBackSmallBlock(live[i].first, live[i].second);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (std::size_t i = 0; i < live.size(); ++i) {
      std::memset(live[i].first, static_cast<int>(i & 0xff), live[i].second);
    }
  }
  for (std::size_t i = 0; i < live.size(); ++i) {
    for (std::size_t k = 0; k < live[i].second; ++k) ASSERT_EQ(live[i].first[k], i & 0xff) << "block " << i;
  }
  for (auto& [b, size] : live) GiveBackSmallBlock(b, size);
}

TEST(SmallBlocksTest, AVectorOnThemGrowsAndKeepsItsElements) {
  SmallVector<int> v;
  for (int i = 0; i < 3000; ++i) v.push_back(i);  // grows past the largest kept size
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(v[static_cast<std::size_t>(i)], i);
  SmallVector<int> copy = v;
  v.clear();
  v.shrink_to_fit();
  EXPECT_EQ(copy.size(), 3000u);
  EXPECT_EQ(copy.back(), 2999);
}

}  // namespace
}  // namespace parklot
