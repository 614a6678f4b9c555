/*
 * Checks how values are kept in the preferences store: the text of the keys, clock ticks stored as
 * decimal text, and flags stored as the int 1 or 0. The tests of stored values each make a new
 * store in memory, write to it through a helper or directly with a raw value, and read back
 * through the helpers. Absent, malformed or wrongly typed entries read as 0 or false. No store is
 * shared, so the order of the tests does not matter.
 */
#include "platform/preferences.h"
#include "state/preference_keys.h"
#include "state/stored_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <set>
#include <string>

namespace parklot {
namespace {

namespace keys = preference_keys;

// The exact text is pinned because a purchase is found again only under the key it was saved with.
// Ids are not padded: 3 gives "3purchased" and 120 gives "120purchased".
TEST(PreferenceKeysTest, PurchaseKeysJoinTheDecimalId) {
  EXPECT_EQ(keys::SlotPurchased(3), "3purchased");
  EXPECT_EQ(keys::StandingPointPurchased(3), "standingPoint3purchased");
  EXPECT_EQ(keys::StandingPointPurchased(0), "standingPoint0purchased");
  EXPECT_EQ(keys::SlotPurchased(120), "120purchased");
  EXPECT_NE(keys::SlotPurchased(3), keys::StandingPointPurchased(3));
}

// A set drops duplicates, so two keys with the same text would leave fewer than 17 entries. A key
// added to the list raises the count by one.
TEST(PreferenceKeysTest, EveryKeyIsDistinct) {
  const std::set<std::string> all = {
      std::string(keys::Money),           std::string(keys::Experience),
      std::string(keys::Level),           std::string(keys::Area),
      std::string(keys::PlayedLevel),     std::string(keys::UnlockedSlotCount),
      std::string(keys::FirstOpen),       std::string(keys::CountdownActive),
      std::string(keys::IncomeBoostStartTime), std::string(keys::LastInterstitialSeconds),
      std::string(keys::SoundToggle),     std::string(keys::MusicToggle),
      std::string(keys::VibrationToggle), std::string(keys::TutorialCompleted),
      std::string(keys::PurchaseTutorialCompleted), keys::SlotPurchased(3),
      keys::StandingPointPurchased(3),
  };
  EXPECT_EQ(all.size(), 17u);
}

// The whole text has to be digits with an optional minus sign. Anything else gives no value rather
// than a partial one, so "12 " is not read as 12.
TEST(StoredTicksTest, ParsesDecimalIntegersOnly) {
  struct Case {
    const char* text;
    std::optional<ClockTicks> expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"639000000000000000", 639000000000000000},
      {"-25", -25},
      {"9223372036854775807", LLONG_MAX},
      {"9223372036854775808", std::nullopt},  // beyond 64 bits
      {"", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"+12", std::nullopt},
      {"1,000", std::nullopt},
      {"1.5", std::nullopt},
      {"1e6", std::nullopt},
      {"0x10", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTicks(c.text), c.expected) << '"' << c.text << '"';
}

TEST(StoredTicksTest, RoundTripsThroughTheStoreAndReadsBadTextAsZero) {
  auto store = MakeMemoryPreferences();
  const std::string key(keys::LastInterstitialSeconds);
  EXPECT_EQ(ReadStoredTicks(*store, key), 0);  // absent reads "0"

  const ClockTicks now = TicksFromDate(2026, 6, 1, 12);
  WriteStoredTicks(*store, key, now);
  EXPECT_EQ(store->GetString(key), std::to_string(now));
  EXPECT_EQ(ReadStoredTicks(*store, key), now);

  store->SetString(key, "soon");
  EXPECT_EQ(ReadStoredTicks(*store, key), 0);
  store->SetInt(key, 5);  // a key of another type reads as absent
  EXPECT_EQ(ReadStoredTicks(*store, key), 0);
}

// The difference is signed and not clamped: 90.25 seconds forward and then 100 back put the clock
// 9.75 seconds before the stored time.
TEST(StoredTicksTest, SecondsSinceComparesInSeconds) {
  auto store = MakeMemoryPreferences();
  ManualWallClock clock(TicksFromDate(2026, 6, 1, 12));
  WriteStoredTicks(*store, "t", clock.NowTicks());
  clock.AdvanceSeconds(90.25);
  EXPECT_DOUBLE_EQ(SecondsSinceStored(*store, clock, "t"), 90.25);
  clock.AdvanceSeconds(-100);
  EXPECT_DOUBLE_EQ(SecondsSinceStored(*store, clock, "t"), -9.75);
}

// Stored ints such as 2 and -1 read as false, although a plain C++ conversion to bool would make
// them true.
TEST(StoredFlagTest, OnlyOneIsTrue) {
  auto store = MakeMemoryPreferences();
  EXPECT_FALSE(ReadStoredFlag(*store, "flag"));
  for (const int stored : {0, 2, -1, 100}) {
    store->SetInt("flag", stored);
    EXPECT_FALSE(ReadStoredFlag(*store, "flag")) << stored;
  }
  WriteStoredFlag(*store, "flag", true);
  EXPECT_EQ(store->GetInt("flag"), 1);
  EXPECT_TRUE(ReadStoredFlag(*store, "flag"));
  WriteStoredFlag(*store, "flag", false);
  // The fallback of -7 tells a stored 0 from a missing key: clearing a flag writes 0 and does not
  // remove the entry.
  EXPECT_EQ(store->GetInt("flag", -7), 0);
  store->SetFloat("flag", 1.0f);  // another type reads as absent
  EXPECT_FALSE(ReadStoredFlag(*store, "flag"));
}

}  // namespace
}  // namespace parklot
