/*
 * Pins down the tick arithmetic, the wall clocks and the random generator by known dates, fixed
 * seeds and bounds. Ticks are 100 ns long and count from 1 January of year 1. The generator is
 * seeded in each test, so its draws repeat from run to run.
 */
#include "platform/clock.h"
#include "platform/random.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace parklot {
namespace {

TEST(ClockTest, TicksOfKnownDates) {
  EXPECT_EQ(TicksFromDate(1, 1, 1), 0);
  EXPECT_EQ(TicksFromDate(1970, 1, 1), 621'355'968'000'000'000);
  EXPECT_EQ(TicksFromDate(2000, 3, 1), 630'874'656'000'000'000);  // after a century leap day
  // Subtracting midnight cancels the date and leaves 6:30:15, which is 23,415 s.
  EXPECT_EQ(TicksFromDate(2026, 12, 23, 6, 30, 15) - TicksFromDate(2026, 12, 23), (6 * 3600 + 30 * 60 + 15) * kTicksPerSecond);
  EXPECT_DOUBLE_EQ(TicksToSeconds(TicksFromDate(2000, 1, 1)), 63'082'281'600.0);
  EXPECT_DOUBLE_EQ(TicksToSeconds(15'000'000), 1.5);
}

TEST(ClockTest, SystemClockIsNearNowAndManualClockMovesOnlyWhenTold) {
  const double seconds = TicksToSeconds(SystemWallClock().NowTicks());
  EXPECT_GT(seconds, TicksToSeconds(TicksFromDate(2024, 1, 1)));
  EXPECT_LT(seconds, TicksToSeconds(TicksFromDate(2100, 1, 1)));
  ManualWallClock clock(1000);
  clock.AdvanceSeconds(2.5);
  EXPECT_EQ(clock.NowTicks(), 1000 + 25'000'000);
  clock.Set(5);
  EXPECT_EQ(clock.NowTicks(), 5);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
  Random r(42);
  std::map<int, int> seen;
  for (int i = 0; i < 10'000; ++i) {
    // Whole-number ranges leave out the upper bound, so only 3 to 6 may turn up, each about 2,500
    // times in 10,000.
    const int v = r.Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    ++seen[v];
    const float f = r.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0f + 1e-6f);
  }
  EXPECT_EQ(seen.size(), 4u);
  for (auto [value, count] : seen) EXPECT_NEAR(count, 2500, 250) << value;
  // An empty or reversed range yields its lower bound.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, SameSeedSameSequenceAndForksAreIndependent) {
  Random a(9), b(9);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU32(), b.NextU32());
  Random fork = a.Fork();
  // The result is dropped: b forks only to stay in step with a.
  b.Fork();
  EXPECT_EQ(a.NextU32(), b.NextU32()) << "forking advances the parent the same way every time";
  int equal = 0;
  for (int i = 0; i < 100; ++i) equal += fork.NextU32() == a.NextU32();
  EXPECT_LT(equal, 3);
}

TEST(RandomTest, HsvColoursAreOpaqueAndMatchKnownHues) {
  const glm::vec4 red = HsvToRgb(0, 1, 1), green = HsvToRgb(1.0f / 3, 1, 1), grey = HsvToRgb(0.7f, 0, 0.5f);
  EXPECT_EQ(red, glm::vec4(1, 0, 0, 1));
  EXPECT_NEAR(green.g, 1, 1e-6);
  EXPECT_NEAR(green.r, 0, 1e-6);
  EXPECT_EQ(grey, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  Random r(3);
  const glm::vec4 c = r.ColorHSV(0, 1, 0.5f, 1, 0.5f, 1);
  EXPECT_EQ(c.a, 1);
  // In HSV the largest channel equals the value, drawn here from 0.5 to 1.
  EXPECT_GE(std::max({c.r, c.g, c.b}), 0.5f);
}

}  // namespace
}  // namespace parklot
