// The card for a player coming back, in a real area scene: what it offers, and that its money
// lands once, through the flight, whatever happens on the way.

#include "presentation/away_card.h"

#include "economy/away_earnings.h"
#include "platform/build_settings.h"
#include "platform/fixture.h"
#include "platform/services/local_ad_layer.h"
#include "platform/services/recording_analytics.h"
#include "scenes/area_data.h"
#include "scenes/boot_scene.h"
#include "state/game_manager.h"
#include "state/preference_keys.h"
#include "state/stored_values.h"

#include <gtest/gtest.h>

namespace parklot::area {
namespace {

namespace keys = preference_keys;

// The cases fix the rounding and padding: fractions are cut (59.9 gives 59 s), a smaller unit of
// zero is left out (7200 gives 2 h), and a third unit is dropped (3 h 2 min 5 s gives 3 h 02 min).
// Minutes and seconds in second place get two digits, hours after days don't. A negative time
// reads as 0 s.
TEST(AwayTimeText, TwoUnitsAtMostTheLargestFirst) {
  EXPECT_EQ(FormatAwayTime(0), "0 s");
  EXPECT_EQ(FormatAwayTime(59.9), "59 s");
  EXPECT_EQ(FormatAwayTime(61), "1 min 01 s");
  EXPECT_EQ(FormatAwayTime(600), "10 min");
  EXPECT_EQ(FormatAwayTime(7200), "2 h");
  EXPECT_EQ(FormatAwayTime(3 * 3600 + 125), "3 h 02 min");
  EXPECT_EQ(FormatAwayTime(2 * 86400 + 5 * 3600 + 59), "2 d 5 h");
  EXPECT_EQ(FormatAwayTime(-30), "0 s");
}

class AwayCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const LoadedFolder loaded = LoadAreaFolder(std::filesystem::path(PARKLOT_SOURCE_DIR) / "data" / "areas");
    ASSERT_TRUE(loaded.problems.empty()) << Describe(loaded.problems.front());
    RegisterScenes(*f.host, loaded.areas);
    LocalAdLayer::Timing timing;
    // Adverts are ready after 0.05 s, well within the 0.2 s that Open() runs, so a missing offer
    // is the card's decision and not a late advert.
    timing.readySeconds = 0.05f;
    ads = std::make_shared<LocalAdLayer>(*f.host, LocalAdUnits{}, timing);
    // One object serves both interfaces, so ending an advert through the ads member reaches
    // whichever of them the game uses.
    f.host->Provide<AdLayer>(ads);
    f.host->Provide<AdMediationService>(ads);
    auto settings = std::make_shared<BuildSettings>();
    settings->adAppKey = "0a1b2c3d4";
    f.host->Provide<BuildSettings>(settings);
    f.host->Provide<AnalyticsService>(analytics);
    Preferences& store = f.host->preferences();
    // Area 1 played before at 4 money a second; closed an hour ago: 3,600 to collect.
    lot_rate::NotePayment(store, 0, 600);
    lot_rate::NotePlay(store, 0, 150);
    StampPlayTime(store, f.clock->NowTicks() - 3600 * kTicksPerSecond);
    store.SetFloat(keys::Money, 100);
  }

  // Loads area 1 afresh and returns its card, or null when there is none or it stayed closed. Each
  // call replaces the scene, so a card pointer from an earlier call must not be used again.
  AwayCard* Open() {
    f.host->LoadSceneNow(1);
    f.Run(0.2);
    AwayCard* card = f.scene().FindFirst<AwayCard>(true);
    return card && card->open() ? card : nullptr;
  }

  float Money() { return f.host->preferences().GetFloat(keys::Money, 0); }

  int Events(const std::string& name) const {
    int n = 0;
    for (const auto& call : analytics->calls) n += call.name == name ? 1 : 0;
    return n;
  }

  // The clock runs on by a frame before the scene's first frame settles the absence.
  testing::HostFixture f;
  std::shared_ptr<LocalAdLayer> ads;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
};

TEST_F(AwayCardTest, SaysHowLongAndHowMuchAndCollectPaysWhenTheMoneyLands) {
  AwayCard* card = Open();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->txtAway->text, "You were away 1 h");
  // 600 money over 150 s is 4 a second; a quarter of that over 3600 s gives 3600. The hour is
  // under the 2 h limit, so nothing is cut off.
  EXPECT_EQ(card->txtEarned->text, "3600");
  EXPECT_EQ(card->txtTerms->text, "25% of full play, up to 2 h");
  EXPECT_FALSE(card->btnDouble->gameObject().activeSelf()) << "no advert offer on the first level";

  ASSERT_TRUE(card->btnCollect->Click());
  EXPECT_FALSE(card->open());
  f.Run(0.5);
  EXPECT_FLOAT_EQ(Money(), 100) << "still flying";
  f.Run(1.0);
  // Near and not equal, because the absence runs on a little before it is settled and earns a
  // fraction more.
  EXPECT_NEAR(Money(), 3700, 0.1);
  // The credit stays stored until the money lands; left behind after that, it could be paid a
  // second time.
  EXPECT_FALSE(f.host->preferences().HasKey(keys::AwayCredit));

  // The next area (or a restart straight away) has nothing more to pay.
  EXPECT_EQ(Open(), nullptr);
  EXPECT_NEAR(Money(), 3700, 0.1);
}

TEST_F(AwayCardTest, ASceneEndingWhileTheMoneyFliesPaysNothingAndOffersItAgain) {
  AwayCard* card = Open();
  ASSERT_NE(card, nullptr);
  card->btnCollect->Click();
  f.Run(0.5);
  // Loading the scene again ends the flight halfway, and the old card goes with its scene, so the
  // pointer is replaced.
  card = Open();
  ASSERT_NE(card, nullptr) << "the credit waits for its landing";
  EXPECT_FLOAT_EQ(Money(), 100);
  EXPECT_EQ(card->txtEarned->text, "3600");
  card->btnCollect->Click();
  f.Run(1.5);
  // 3700 and not 7300: the broken-off flight added nothing.
  EXPECT_NEAR(Money(), 3700, 0.1);
}

TEST_F(AwayCardTest, FromTheSecondLevelAWatchedAdvertDoublesAndASkippedOneLeavesTheCardOpen) {
  // Levels count from 0, so 1 is the second level.
  GameManager::SetLevel(1);
  AwayCard* card = Open();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->btnDouble->gameObject().activeSelf());

  ASSERT_TRUE(card->btnDouble->Click());
  ASSERT_TRUE(ads->shown().has_value());
  EXPECT_FALSE(card->btnCollect->interactable) << "nothing else while the advert plays";
  ads->EndShown(RewardedResult::Skipped);
  EXPECT_TRUE(card->open());
  EXPECT_TRUE(card->btnCollect->interactable && card->btnDouble->interactable);
  // Two seconds is longer than a flight takes, so money sent off by the skipped advert would have
  // landed by now.
  f.Run(2);
  EXPECT_FLOAT_EQ(Money(), 100);
  EXPECT_EQ(Events("rw_" + std::string(AwayCard::kAdvertSource)), 0);

  ASSERT_TRUE(card->btnDouble->Click());
  ads->EndShown(RewardedResult::Finished);
  EXPECT_FALSE(card->open());
  // Two adverts were shown but only the finished one counts. The name is written out here, which
  // also pins the text of kAdvertSource.
  EXPECT_EQ(Events("rw_away_earnings"), 1);
  EXPECT_EQ(Events("rewarded_watched"), 1);
  f.Run(1.6);
  EXPECT_NEAR(Money(), 100 + 2 * 3600, 0.1);
}

TEST_F(AwayCardTest, NoCardForAShortAbsenceOrAClockSetBack) {
  StampPlayTime(f.host->preferences(), f.clock->NowTicks() - 59 * kTicksPerSecond);
  EXPECT_EQ(Open(), nullptr);
  // Stamped anew because the scene just opened may have moved the stamp; an hour ahead makes the
  // absence negative.
  StampPlayTime(f.host->preferences(), f.clock->NowTicks() + 3600 * kTicksPerSecond);
  EXPECT_EQ(Open(), nullptr);
  EXPECT_FLOAT_EQ(Money(), 100);
}

TEST_F(AwayCardTest, PlayKeepsTheStampAndTheLotsRateWrittenThrough) {
  f.host->preferences().DeleteKey(keys::LastPlayedTime);
  f.host->LoadSceneNow(1);
  f.Run(12);
  const double behind = TicksToSeconds(f.clock->NowTicks() - ReadStoredTicks(f.host->preferences(), keys::LastPlayedTime));
  EXPECT_LE(behind, AwayEarnings::kStampSeconds);
  EXPECT_EQ(f.host->preferences().GetInt(keys::LotRateArea, -1), 0);
  EXPECT_GT(f.host->preferences().GetFloat(keys::LotRateSeconds, 0), 10) << "play time is measured";
}

}  // namespace
}  // namespace parklot::area
