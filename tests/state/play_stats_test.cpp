/*
 * Checks the play statistics kept in a preferences store: earnings, parked and lost cars per area,
 * adverts, play time and money per minute. The Note functions add to the store and Read builds the
 * figures from it, totals included. Money gathers in the current minute until NotePlayTime carries
 * the clock over a minute boundary, so the order of the calls decides which minute gets it.
 */
#include "state/play_stats.h"

#include "platform/preferences.h"

#include <gtest/gtest.h>

namespace parklot {
namespace {

TEST(PlayStats, CountsPerAreaAddUpToTheTotal) {
  auto store = MakeMemoryPreferences();
  play_stats::NoteEarned(*store, 0, 50);
  play_stats::NoteEarned(*store, 0, 25);
  play_stats::NoteEarned(*store, 5, 300);
  play_stats::NoteParked(*store, 0);
  play_stats::NoteParked(*store, 5);
  play_stats::NoteParked(*store, 5);
  play_stats::NoteLost(*store, 2);
  play_stats::NoteEarned(*store, 6, 1000);  // no such area: only the minute's money counts it
  play_stats::NoteAdvert(*store);

  const play_stats::Stats stats = play_stats::Read(*store);
  EXPECT_FLOAT_EQ(stats.areas[0].earned, 75);
  EXPECT_EQ(stats.areas[0].parked, 1);
  EXPECT_EQ(stats.areas[2].lost, 1);
  EXPECT_FLOAT_EQ(stats.areas[5].earned, 300);
  EXPECT_EQ(stats.areas[5].parked, 2);
  // 50 + 25 from area 0 and 300 from area 5; the 1,000 for area 6 is in no area and so not in the
  // total.
  EXPECT_FLOAT_EQ(stats.total.earned, 375);
  EXPECT_EQ(stats.total.parked, 3);
  EXPECT_EQ(stats.total.lost, 1);
  EXPECT_EQ(stats.adverts, 1);
}

TEST(PlayStats, EachMinuteOfPlayClosesWithItsMoneyAndOnlyTheLastHourIsKept) {
  auto store = MakeMemoryPreferences();
  play_stats::NoteEarned(*store, 0, 10);
  play_stats::NotePlayTime(*store, 45);
  EXPECT_TRUE(play_stats::Read(*store).perMinute.empty()) << "the first minute is not over";
  play_stats::NoteEarned(*store, 0, 5);
  // 45 + 20 = 65 seconds: the minute closes at 60 with 10 + 5 = 15, and 5 seconds carry over.
  play_stats::NotePlayTime(*store, 20);
  EXPECT_EQ(play_stats::Read(*store).perMinute, std::vector<float>{15});
  // Minute two runs from 5 s on.
  play_stats::NoteEarned(*store, 0, 7);
  play_stats::NotePlayTime(*store, 55);
  EXPECT_EQ(play_stats::Read(*store).perMinute, (std::vector<float>{15, 7}));

  // Adds seventy minutes worth 0 to 69 to the two already closed. Of these 72 the last 60 stay, so
  // 15, 7 and the values 0 to 9 drop out.
  for (int minute = 0; minute < 70; ++minute) {
    play_stats::NoteEarned(*store, 0, static_cast<float>(minute));
    play_stats::NotePlayTime(*store, 60);
  }
  const play_stats::Stats stats = play_stats::Read(*store);
  ASSERT_EQ(stats.perMinute.size(), 60u);
  EXPECT_EQ(stats.perMinute.front(), 10) << "the oldest kept is the 11th of the seventy";
  EXPECT_EQ(stats.perMinute.back(), 69);
  // The play time is not cut to the last hour: 120 + 4,200 = 4,320 seconds.
  EXPECT_NEAR(stats.playSeconds, 45 + 20 + 55 + 70 * 60, 0.01);
}

TEST(PlayStats, SavedAndRestoredAroundAnErasedStore) {
  auto store = MakeMemoryPreferences();
  play_stats::NoteEarned(*store, 3, 120.5f);
  play_stats::NoteLost(*store, 1);
  play_stats::NoteAdvert(*store);
  // One call may close several minutes. 130 seconds close two: the first takes all the money, the
  // second gets 0, and 10 seconds remain open.
  play_stats::NotePlayTime(*store, 130);
  store->SetInt("Level", 4);
  // The copy must be taken before the erase, since the stats live in the same store as the
  // progress.
  const play_stats::Saved saved = play_stats::Save(*store);
  store->DeleteAll();
  play_stats::Restore(*store, saved);

  const play_stats::Stats stats = play_stats::Read(*store);
  EXPECT_FLOAT_EQ(stats.areas[3].earned, 120.5f);
  EXPECT_EQ(stats.areas[1].lost, 1);
  EXPECT_EQ(stats.adverts, 1);
  EXPECT_NEAR(stats.playSeconds, 130, 0.01);
  EXPECT_EQ(stats.perMinute, (std::vector<float>{120.5f, 0}));
  EXPECT_FALSE(store->HasKey("Level")) << "only the stats come back";
  EXPECT_FALSE(store->HasKey("StatsParked0")) << "a count never written stays absent";
}

}  // namespace
}  // namespace parklot
