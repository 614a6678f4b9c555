/*
 * Checks the exact lines that AnalyticsExtension's calls leave in the event log, and their order.
 * The calls are static and take no sinks, so a fixture has to provide these before the first call;
 * the tests that loop over levels or sources make a new fixture for each one, to start from an
 * empty log. Small helpers build the expected JSON for the attribution, analytics and social
 * services. Level events take their level from the argument, named events from GameManager.
 */
#include "platform/log.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "services/event_text.h"
#include "services/services_fixture.h"
#include "state/game_manager.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace parklot {
namespace {

using testing::EventLines;
using Lines = std::vector<std::string>;

class AnalyticsExtensionTest : public ::testing::Test {
 protected:
  Lines Sent() const { return EventLines(*f.events.log); }

  testing::ServicesFixture f;
};

// In these format strings a doubled brace prints as one, so the token lvl20a gives
// {"service":"attribution","event":"lvl20a","parameters":{}}.
std::string Attribution(const std::string& token) {
  return fmt::format(R"({{"service":"attribution","event":"{}","parameters":{{}}}})", token);
}
std::string LevelReport(const char* event, int level) {
  return fmt::format(R"({{"service":"analytics","event":"{}","level":{},"parameters":{{}}}})", event, level);
}
// The social service gets the level as a parameter, not as a field of the event itself as
// analytics does.
std::string SocialLevel(const char* event, int level) {
  return fmt::format(R"({{"service":"social","event":"{}","parameters":{{"Level":{}}}}})", event, level);
}

// Level 20 leaves three lines, its token first, while 60 and 100 leave two: being a multiple of
// ten is not enough, and the rows with a token stop at 50.
TEST(AnalyticsEventTableTest, CompletingALevelSendsItsThresholdThenTheCompletionThenTheSocialEvent) {
  const struct {
    int level;
    const char* token;  // the threshold's token, or nullptr when the level is none
  } cases[] = {{10, "lvl10a"}, {20, "lvl20a"}, {30, "lvl30a"}, {40, "lvl40a"}, {50, "lvl50a"},
               {11, nullptr},  {60, nullptr},  {9, nullptr},   {0, nullptr},   {100, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    testing::ServicesFixture fx;
    AnalyticsExtension::LogLevelCompleted(c.level);
    Lines expected;
    if (c.token) {
      ASSERT_NE(fx.settings.AttributionTokenFor(c.level), nullptr);
      EXPECT_EQ(*fx.settings.AttributionTokenFor(c.level), c.token);
      expected.push_back(Attribution(c.token));
    }
    expected.push_back(LevelReport("level_completed", c.level));
    expected.push_back(SocialLevel("Level Completed", c.level));
    EXPECT_EQ(EventLines(*fx.events.log), expected);

    // Taking the lines also empties the log, so a marker from one row cannot be found in the next.
    const auto lines = log::TakeLines();
    const auto marker = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) {
      return l.text.rfind("Adjust logging:", 0) == 0;
    });
    if (c.token) {
      ASSERT_NE(marker, lines.end());
      EXPECT_EQ(marker->level, LogLevel::Error);
      EXPECT_TRUE(marker->report) << "a report for the analytics, not a fault for the player's terminal";
      EXPECT_EQ(marker->text, std::string("Adjust logging:") + c.token);
    } else {
      EXPECT_EQ(marker, lines.end());
    }
  }
}

// With the social service off, level 20 still sends its token and its analytics event, while level
// 15 loses both its social events, the start and the milestone.
TEST_F(AnalyticsExtensionTest, WithoutTheSocialServiceInitialisedOnlyItsEventsAreSkipped) {
  f.events.social->SetInitialized(false);
  AnalyticsExtension::LogLevelCompleted(20);
  AnalyticsExtension::LogLevelStarted(15);
  EXPECT_EQ(Sent(), (Lines{Attribution("lvl20a"), LevelReport("level_completed", 20),
                           LevelReport("level_started", 15)}));
}

TEST(AnalyticsEventTableTest, StartingAMilestoneLevelAlsoSendsTheMilestoneEvent) {
  // The list is written out again here, so a changed entry in AnalyticsExtension fails the test
  // until it is changed here too.
  const std::vector<int> milestones{5, 10, 15, 20, 30, 40, 50, 60, 70, 80, 90, 100, 120, 150};
  EXPECT_EQ(AnalyticsExtension::listOfLevelNumbersFb, milestones);
  // The levels sit on and beside the milestones: 15 leaves three lines and 16 two, and 110 leaves
  // two although 100 and 120 are milestones.
  for (int level : {1, 5, 15, 16, 25, 100, 110, 120, 150, 151}) {
    SCOPED_TRACE(level);
    testing::ServicesFixture fx;
    AnalyticsExtension::LogLevelStarted(level);
    Lines expected{LevelReport("level_started", level), SocialLevel("Level Started", level)};
    if (std::count(milestones.begin(), milestones.end(), level)) {
      expected.push_back(fmt::format(R"({{"service":"social","event":"Level {}","parameters":{{}}}})", level));
    }
    EXPECT_EQ(EventLines(*fx.events.log), expected);
  }
}

// The level is the played level plus one at the time of the call: 4 gives 5 for the first event,
// and 5 gives 6 for the two after it.
TEST_F(AnalyticsExtensionTest, NamedEventsCarryPlayedLevelPlusOneReadWhenSent) {
  GameManager::SetPlayedLevel(4);
  AnalyticsExtension::LogVIPUsed(7);
  GameManager::SetPlayedLevel(5);
  AnalyticsExtension::LogRWImpression("vip_car");
  AnalyticsExtension::LogCustomEvent("custom");
  EXPECT_EQ(Sent(), (Lines{
                        R"({"service":"analytics","event":"vip_used","level":5,"parameters":{"material_id":7}})",
                        R"({"service":"analytics","event":"rw_ad_impression","level":6,"parameters":{"source":"vip_car"}})",
                        R"({"service":"analytics","event":"custom","level":6,"parameters":{}})",
                    }));
  const auto records = f.events.log->records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<int>(records[0].parameters.at(0).value));
  EXPECT_TRUE(std::holds_alternative<std::string>(records[1].parameters.at(0).value));
}

// For vip_car the lines are rw_vip_car and then rewarded_watched with vip_car as its source, both
// at level 3 since the played level is 2.
TEST(AnalyticsEventTableTest, AWatchedRewardedAdvertSendsTheSourceEventThenRewardedWatched) {
  for (const char* source : {"vip_car", "entry_point", "parking_slot", "income_boost_button", "income_boost_panel"}) {
    SCOPED_TRACE(source);
    testing::ServicesFixture fx;
    GameManager::SetPlayedLevel(2);
    AnalyticsExtension::LogRVWatched(source);
    EXPECT_EQ(EventLines(*fx.events.log),
              (Lines{fmt::format(R"({{"service":"analytics","event":"rw_{}","level":3,"parameters":{{}}}})", source),
                     fmt::format(R"({{"service":"analytics","event":"rewarded_watched","level":3,)"
                                 R"("parameters":{{"source":"{}"}}}})",
                                 source)}));
  }
}

TEST_F(AnalyticsExtensionTest, OnlyAWatchedRewardedAdvertIsReported) {
  AdsManager& manager = f.scene().CreateObject("AdsManager").AddComponent<AdsManager>();
  f.Run(1.1);
  const auto show = [&] {
    // The report hangs on the callback's flag, so a skipped advert leaves the log empty and the
    // watched one after it brings exactly two lines.
    manager.ShowRewarded([](bool watched) {
      if (watched) AnalyticsExtension::LogRVWatched("income_boost_panel");
    });
  };
  show();
  f.ads->EndShown(RewardedResult::Skipped);
  EXPECT_TRUE(Sent().empty());
  show();
  f.ads->EndShown(RewardedResult::Finished);
  const Lines sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("\"event\":\"rw_income_boost_panel\""), std::string::npos);
  EXPECT_NE(sent[1].find("\"source\":\"income_boost_panel\""), std::string::npos);
}

// The number is written in its short form, 3.0 as 3 and 0.1 without float noise. Unlike the level
// events, this one goes out while the social service is not initialised.
TEST_F(AnalyticsExtensionTest, TimeSpentIsASocialEventNamedByTheNumberEvenBeforeInitialisation) {
  f.events.social->SetInitialized(false);
  for (float time : {2.5f, 3.0f, 0.1f}) AnalyticsExtension::LogTimeSpent(time);
  EXPECT_EQ(Sent(), (Lines{R"({"service":"social","event":"2.5","parameters":{}})",
                           R"({"service":"social","event":"3","parameters":{}})",
                           R"({"service":"social","event":"0.1","parameters":{}})"}));
}

TEST(AnalyticsEventTableTest, AThresholdWithoutBuildSettingsIsAnErrorAndTheRestStillGoesOut) {
  testing::HostFixture bare;
  const EventSinks sinks = ProvideEventSinks(*bare.host);
  // Drops what setting up the host may have logged, so that the one line counted below is the
  // error for level 30.
  log::TakeLines();
  AnalyticsExtension::LogLevelCompleted(30);
  EXPECT_EQ(EventLines(*sinks.log), (Lines{LevelReport("level_completed", 30), SocialLevel("Level Completed", 30)}));
  const auto lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("level 30"), std::string::npos);
}

}  // namespace
}  // namespace parklot
