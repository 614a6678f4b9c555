// The pacing report: of a few real minutes of area 1 on two seeds, judged on hand-made
// reports where the figures are known, and read back from its own JSON.

#include "platform/log.h"
#include "sim/pacing_report.h"
#include "sim/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace parklot {
namespace {

// Plays real games through the simulator and gives the tests their reports, with helpers to look
// up events and goals in them. The log echo is off during each test and is turned on again even
// after a failed one, as GoogleTest still runs TearDown then.
class PacingReportOfAGame : public ::testing::Test {
 protected:
  void SetUp() override { log::SetEcho(false); }
  void TearDown() override { log::SetEcho(true); }

  // Returns a value, so it can't use the ASSERT macros. A failed run is recorded as a failure and
  // an empty report is returned, which callers must be ready for.
  static PacingReport Play(std::uint64_t seed, AdvertHabit adverts = AdvertHabit::never) {
    SimulationOptions options;
    // Long enough for the level to rise (waiting cars give up from then on) and for VIP cars.
    options.seconds = 240;
    options.seed = seed;
    options.report = true;
    options.bot.reactionMin = 1.0f;
    options.bot.reactionMax = 2.5f;
    options.bot.adverts = adverts;
    const SimulationResult result = RunSimulation(options);
    // The list of errors may be empty even in a failed run, so front() is guarded.
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    EXPECT_TRUE(result.report.has_value());
    const PacingReport report = result.report.value_or(PacingReport{});
    int parked = 0;
    for (const AreaPacing& area : report.areas) parked += area.parked;
    // The report counts parked cars by area and the summary counts them for the run. The two must
    // agree before a test relies on the report.
    EXPECT_EQ(parked, result.summary.parked);
    return report;
  }

  static int Count(const PacingReport& report, PacingEvent::Kind kind) {
    return static_cast<int>(std::count_if(report.events.begin(), report.events.end(),
                                          [&](const PacingEvent& event) { return event.kind == kind; }));
  }

  // Points into the report that was passed in, so that report must outlive the pointer. Null means
  // no goal has that name.
  static const PacingGoal* Goal(const PacingReport& report, const std::string& name) {
    for (const PacingGoal& goal : report.goals) {
      if (goal.name == name) return &goal;
    }
    return nullptr;
  }
};

TEST_F(PacingReportOfAGame, AreaOneOnTwoSeedsComputesEveryGoalLine) {
  for (const std::uint64_t seed : {3u, 8u}) {
    // Adds the seed to every failure message in this pass of the loop.
    SCOPED_TRACE(seed);
    const PacingReport report = Play(seed);
    // The run must stay in area 1. This also guards the front() that follows.
    ASSERT_EQ(report.areas.size(), 1u);
    const AreaPacing& area = report.areas.front();
    EXPECT_EQ(area.area, 1);
    EXPECT_FALSE(area.finished);
    // 240 seconds are 4 minutes; the tolerance of 0.01 minutes allows 0.6 seconds.
    EXPECT_NEAR(area.minutes(), 4, 0.01);
    EXPECT_GT(area.moneyPerMinute(), 0);
    EXPECT_GT(area.cost, 1000) << "every slot, bay and gate of area 1";

    // Every purchase is logged with what it was and what it cost, and counted for its area.
    ASSERT_GT(area.purchases, 0);
    EXPECT_EQ(Count(report, PacingEvent::Kind::purchase), area.purchases);
    // Takes the first purchase in the order of the log. The "first purchase" goal below must carry
    // this event's time.
    const auto firstBuy = std::find_if(report.events.begin(), report.events.end(),
                                       [](const PacingEvent& event) { return event.kind == PacingEvent::Kind::purchase; });
    EXPECT_EQ(firstBuy->what, "slot");
    EXPECT_EQ(firstBuy->id, 101) << "the cheapest slot comes first";
    EXPECT_EQ(firstBuy->price, 110);
    EXPECT_EQ(Count(report, PacingEvent::Kind::parked), area.parked);
    int giveUps = 0;
    // The area keeps a count for each cause, while the log has one event for each car, so the
    // causes are added up before comparing.
    for (const auto& [cause, count] : area.giveUps) giveUps += count;
    EXPECT_EQ(Count(report, PacingEvent::Kind::gaveUp), giveUps);
    EXPECT_GT(giveUps, 0) << "unclaimed VIP cars drive off once the level has risen";
    // On a map, count() tells only whether the cause is there, not how many cars left for it.
    EXPECT_EQ(area.giveUps.count(pacing_cause::vipNotClaimed), 1u);
    EXPECT_EQ(Count(report, PacingEvent::Kind::idle), area.idleStretches);

    ASSERT_EQ(report.goals.size(), 13u);
    const PacingGoal* first = Goal(report, "first purchase");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->value);
    EXPECT_DOUBLE_EQ(*first->value, firstBuy->time);
    const PacingGoal* idle = Goal(report, "longest stretch with nothing to do");
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(idle->value);
    EXPECT_DOUBLE_EQ(*idle->value, area.longestIdle);
    // An area not finished within the run is not judged, neither is its growth.
    for (const char* name : {"area 1 minutes", "area 2 minutes", "area 2 income growth / price growth"}) {
      // The goal is still listed, but without a value, and a goal without a value doesn't count as
      // met.
      ASSERT_NE(Goal(report, name), nullptr) << name;
      EXPECT_FALSE(Goal(report, name)->value) << name;
      EXPECT_FALSE(Goal(report, name)->met()) << name;
    }
  }
}

TEST_F(PacingReportOfAGame, ABotThatTakesEveryAdvertClaimsVipCarsAndFreeUnlocks) {
  const PacingReport report = Play(5, AdvertHabit::always);
  // A negative price, the default, matches any price. Passing 0 asks for an event that cost
  // nothing, so a slot bought with money doesn't match.
  auto has = [&](PacingEvent::Kind kind, const std::string& what, float price = -1) {
    return std::any_of(report.events.begin(), report.events.end(), [&](const PacingEvent& event) {
      return event.kind == kind && event.what == what && (price < 0 || event.price == price);
    });
  };
  EXPECT_TRUE(has(PacingEvent::Kind::advert, "rewarded: vip"));
  EXPECT_TRUE(has(PacingEvent::Kind::advert, "rewarded: free unlock"));
  EXPECT_TRUE(has(PacingEvent::Kind::purchase, "slot", 0)) << "a free unlock is logged as a purchase for nothing";
  // It sits its adverts out, so a claimed VIP car is served rather than left to drive off; one
  // may still go while the bot is busy elsewhere.
  auto vipsLost = [](const PacingReport& of) {
    const auto& giveUps = of.areas.front().giveUps;
    // Looked up with find because the map is const and has no entry for a cause that never
    // occurred, which counts as zero here.
    const auto found = giveUps.find(pacing_cause::vipNotClaimed);
    return found == giveUps.end() ? 0 : found->second;
  };
  // Both games use seed 5 and differ only in the advert habit. Multiplying keeps the comparison in
  // whole numbers: one VIP car lost here needs at least four lost without adverts, and none lost
  // still needs at least one.
  EXPECT_LT(vipsLost(report) * 3, vipsLost(Play(5, AdvertHabit::never)));
}

TEST_F(PacingReportOfAGame, TheJsonReadsBackToTheSameReport) {
  const PacingReport report = Play(3);
  const PacingReport back = ReadReportJson(ReportJson(report));
  // The reports are compared by the text and table they produce; the events are compared by number
  // only.
  EXPECT_EQ(ReportText(back), ReportText(report));
  EXPECT_EQ(back.events.size(), report.events.size());
  EXPECT_EQ(PacingTable({back}), PacingTable({report}));
  // JSON that parses but lacks the rest of a report must throw, not come back as a half-filled
  // report.
  EXPECT_THROW(ReadReportJson("{\"seed\": 1}"), std::runtime_error);
}

// A report of areas with known times and takings.
PacingReport Made(const std::vector<std::pair<double, double>>& minutesAndEarnings, const std::vector<float>& costs) {
  PacingReport report;
  double start = 0;
  for (std::size_t i = 0; i < minutesAndEarnings.size(); ++i) {
    AreaPacing area;
    area.area = static_cast<int>(i) + 1;
    area.start = start;
    // Minutes become seconds, and each area starts where the one before ended: two areas of 10
    // minutes run from 0 to 600 and from 600 to 1200.
    area.end = start + minutesAndEarnings[i].first * 60;
    area.earned = minutesAndEarnings[i].second;
    // There must be one cost for each pair of minutes and earnings.
    area.cost = costs[i];
    area.finished = true;
    start = area.end;
    report.areas.push_back(area);
  }
  // The last area is left open, as in a run that stops in the middle of it. Callers therefore add
  // one area more than they want judged, and the list can't be empty.
  report.areas.back().finished = false;
  return report;
}

TEST(PacingGoals, IncomeGrowthIsWeighedAgainstTheGrowthOfWhatAnAreaCosts) {
  // Area 2 earns twice as fast as area 1 and costs three times as much; area 3 the other way.
  const PacingReport report = Made({{10, 5000}, {10, 10000}, {10, 30000}, {3, 100}}, {4000, 12000, 18000, 30000});
  const std::vector<PacingGoal> goals = JudgePacing(report);
  auto value = [&](const std::string& name) {
    for (const PacingGoal& goal : goals) {
      if (goal.name == name) return goal.value;
    }
    // A name that isn't found and a goal without a value both come back empty. Calling value() on
    // either throws, which fails the test.
    return std::optional<double>();
  };
  // Income goes from 500 to 1000 a minute, a factor of 2, and cost from 4000 to 12000, a factor of
  // 3.
  EXPECT_NEAR(value("area 2 income growth / price growth").value(), 2.0 / 3.0, 1e-9);
  // Income goes from 1000 to 3000 a minute, a factor of 3, and cost from 12000 to 18000, a factor
  // of 1.5, so the ratio is 2.
  EXPECT_NEAR(value("area 3 income growth / price growth").value(), 3.0 / 1.5, 1e-9);
  EXPECT_FALSE(value("area 4 income growth / price growth")) << "area 4 was never finished";
  EXPECT_NEAR(value("area 2 minutes").value(), 10, 1e-9);
  EXPECT_FALSE(value("area 4 minutes"));
  EXPECT_FALSE(value("first purchase")) << "nothing was bought";
}

TEST(PacingGoals, OnlyTheFirstPassThroughTheAreasCounts) {
  PacingReport report = Made({{12, 5000}, {11, 5000}, {10, 5000}, {10, 5000}, {10, 5000}, {10, 5000}, {2, 10}},
                             {1, 1, 1, 1, 1, 1, 1});
  report.areas.back().area = 1;  // the game started over after area 6
  for (const PacingGoal& goal : JudgePacing(report)) {
    if (goal.name == "area 1 minutes") {
      // The value must be the 12 minutes of the first pass, neither the 2 of the second nor their
      // sum of 14.
      EXPECT_NEAR(goal.value.value(), 12, 1e-9);
    }
  }
}

TEST(PacingGoals, TargetsAndVerdictsAtTheirEdges) {
  struct Case {
    PacingGoal goal;
    bool met;
    std::string target;
  };
  // Both bounds belong to the range: 8 and 15 are met, 15.01 and 7.9 are not. A goal with one
  // bound prints as "<=" or ">=", and one without a unit ends at the number. With no value the
  // verdict is not met.
  const Case cases[] = {
      {{"range", 8.0, 8.0, 15.0, "min"}, true, "8-15 min"},
      {{"range", 15.0, 8.0, 15.0, "min"}, true, "8-15 min"},
      {{"range", 15.01, 8.0, 15.0, "min"}, false, "8-15 min"},
      {{"range", 7.9, 8.0, 15.0, "min"}, false, "8-15 min"},
      {{"at most", 30.0, std::nullopt, 30.0, "s"}, true, "<= 30 s"},
      {{"at most", 30.5, std::nullopt, 30.0, "s"}, false, "<= 30 s"},
      {{"at least", 0.99, 1.0, std::nullopt, ""}, false, ">= 1"},
      {{"unknown", std::nullopt, 1.0, std::nullopt, ""}, false, ">= 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.goal.met(), c.met) << c.goal.name << " " << c.goal.value.value_or(-1);
    EXPECT_EQ(c.goal.Target(), c.target);
  }
}

TEST(PacingTable, GivesMinMedianAndMaxAndCountsTheSeedsThatMissed) {
  std::vector<PacingReport> reports;
  // The minutes are out of order on purpose of the check: the median is 12, while the middle entry
  // of the list is 16.
  for (const double minutes : {9.0, 16.0, 12.0}) {
    PacingReport report = Made({{minutes, 6000}, {1, 10}}, {5000, 9000});
    // Made leaves the goals empty, so they are judged here before the report goes into the table.
    report.goals = JudgePacing(report);
    reports.push_back(report);
  }
  const std::string table = PacingTable(reports);
  const std::size_t line = table.find("area 1 minutes");
  ASSERT_NE(line, std::string::npos) << table;
  // Cut at the end of the line, so that a number from another goal's row can't satisfy the checks.
  const std::string row = table.substr(line, table.find('\n', line) - line);
  // The spaces on both sides keep 9 from matching inside a longer number such as 19.
  EXPECT_NE(row.find(" 9 "), std::string::npos) << row;
  EXPECT_NE(row.find(" 12 "), std::string::npos) << row;
  EXPECT_NE(row.find(" 16 "), std::string::npos) << row;
  EXPECT_NE(row.find("3/3"), std::string::npos) << row;
  EXPECT_NE(row.find("MISSED by 1 seed(s)"), std::string::npos) << row;
  const std::size_t growth = table.find("area 2 income growth");
  ASSERT_NE(growth, std::string::npos);
  // The search starts at the growth row so that no earlier row can match. Area 2 is the open last
  // area in all three reports, so no seed gives a value.
  EXPECT_NE(table.find("0/3", growth), std::string::npos) << "area 2 was finished by no seed";
}

}  // namespace
}  // namespace parklot
