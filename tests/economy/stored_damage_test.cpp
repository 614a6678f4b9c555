// Stored values out of their range, as a hand-edited or damaged save holds them: no purchase
// becomes free, no counter overflows, and an area out of the run loads and prices as the
// nearest one.

#include "economy/unlock_scene.h"
#include "state/preference_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace parklot {
namespace {

using testing::UnlockScene;
namespace keys = preference_keys;

TEST(StoredMoneyDamageTest, MoneyThatIsNoNumberCountsAsNoneAndBuysNothing) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const float stored : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf}) {
    SCOPED_TRACE(stored);
    UnlockScene s;
    s.f.host->preferences().SetFloat(keys::Experience, 12);
    log::TakeLines();
    s.Start(0, stored);
    UnlockableSlot& slot = s.Slot(5, 80);
    s.f.Frame();

    EXPECT_EQ(s.manager->Money(), 0);
    EXPECT_EQ(s.f.host->preferences().GetFloat(keys::Money, -1), 0) << "the creation's rewrite stores 0";
    EXPECT_EQ(GameManager::Experience(), 12) << "only the damaged value is replaced";
    std::vector<LogLine> lines = log::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("money"), std::string::npos) << lines[0].text;

    s.f.Tap(slot.gameObject());
    EXPECT_FALSE(slot.Purchased());
    EXPECT_EQ(slot.txtPrice->colour, testing::kRed);
  }
}

// A damaged value met after the progress store has started: the payment's own test holds.
TEST(StoredMoneyDamageTest, AGateIsNotFreeForMoneyThatIsNoNumber) {
  UnlockScene s;
  s.Start(0, 0);
  UnlockableNextArea& gate = s.Gate(500);
  s.f.Frame();
  s.f.host->preferences().SetFloat(keys::Money, std::numeric_limits<float>::quiet_NaN());
  s.f.Tap(gate.gameObject());
  EXPECT_EQ(GameManager::Area(), 0);
  EXPECT_EQ(GameManager::PlayedLevel(), 0);
}

TEST(StoredCounterDamageTest, CountersAtTheEndOfTheirRangeStayThere) {
  UnlockScene s;
  s.Start(INT_MAX, 1000, INT_MAX);
  GameManager::SetPlayedLevel(INT_MAX);
  UnlockableSlot& slot = s.Slot(5, 80);
  slot.addLevelOnPurchase = 1;
  s.f.Frame();
  s.f.Tap(slot.gameObject());
  EXPECT_TRUE(slot.Purchased());
  EXPECT_EQ(GameManager::Level(), INT_MAX);
  EXPECT_EQ(GameManager::UnlockedSlotCount(), INT_MAX);
}

TEST(StoredAreaDamageTest, AnAreaOutsideTheRunEndsIntoTheNearestArea) {
  struct Case {
    int stored;
    int area;         // stored after the gate
    int buildIndex;   // of the scene loaded
  };
  for (const Case c : {Case{INT_MAX, 0, 1}, Case{-12, -11, 1}, Case{2, 3, 4}}) {
    SCOPED_TRACE(c.stored);
    UnlockScene s;
    std::vector<int> loaded;
    for (int index = 1; index <= GameManager::AreaCount; ++index) {
      s.f.host->RegisterScene(index, [&loaded, index](Scene&) { loaded.push_back(index); });
    }
    GameManager::SetArea(c.stored);
    s.Start(0, 600);
    UnlockableNextArea& gate = s.Gate(500);
    s.f.Frame();
    s.f.Tap(gate.gameObject());
    EXPECT_EQ(GameManager::Area(), c.area);
    s.f.Run(UnlockableNextArea::kTransitionSeconds + 0.2);
    EXPECT_EQ(loaded, std::vector<int>{c.buildIndex});
  }
}

}  // namespace
}  // namespace parklot
