/*
 * Drives the advert card by taps against a local advert layer with short timings. Each test shows
 * an advert, runs the host forward to a chosen point of it, taps, and checks whether the card
 * shows or asks. Rewarded results are gathered by the fixture's handler, so a test can tell a
 * skipped advert from a finished one.
 */
#include "ad_card.h"

#include "platform/fixture.h"
#include "platform/input.h"

#include <gtest/gtest.h>

namespace parklot::app {
namespace {

class AdCardTest : public ::testing::Test {
 protected:
  // Adverts are ready after 0.1 seconds, so the run of 0.5 at the end lets a test show one at
  // once. A rewarded advert lasts 4 seconds and may be closed after 1; the tests' run times are
  // chosen around these two.
  AdCardTest() {
    f.host->viewport() = {540, 960};
    LocalAdLayer::Timing timing;
    timing.readySeconds = 0.1f;
    timing.rewardedSeconds = 4;
    timing.rewardedCloseAfter = 1;
    ads = std::make_shared<LocalAdLayer>(*f.host, LocalAdUnits{}, timing);
    f.host->Provide<AdLayer>(ads);
    ads->SetRewardedResultHandler([this](RewardedResult r) { results.push_back(r); });
    ads->Start("85460dcd");
    f.Run(0.5);
  }

  // The card's buttons, in HUD units, placed like the HUD.
  glm::vec2 OnScreen(glm::vec2 units) const { return PlaceHud(HudLayer{}, f.host->viewport()).ToScreen(units); }
  // Taken from the card's own constants, so the taps follow the buttons if the layout moves.
  glm::vec2 CloseButton() const { return OnScreen(AdCard::kCloseAt); }
  glm::vec2 KeepWatchingButton() const { return OnScreen(AdCard::kKeepWatchingAt); }

  testing::HostFixture f;
  std::shared_ptr<LocalAdLayer> ads;
  std::vector<RewardedResult> results;
};

TEST_F(AdCardTest, TakesEveryTapWhileAnAdvertShowsAndClosesItOnlyByItsButton) {
  AdCard card(*f.host);
  EXPECT_FALSE(card.showing());
  EXPECT_FALSE(card.Tap({10, 10}, f.host->viewport())) << "without an advert the game gets its taps";

  ASSERT_TRUE(ads->IsRewardedAvailable());
  ads->ShowRewarded();
  ASSERT_TRUE(card.showing());
  EXPECT_TRUE(card.Tap({10, 10}, f.host->viewport())) << "the card covers the game";
  EXPECT_TRUE(card.Tap(CloseButton(), f.host->viewport()));
  EXPECT_TRUE(card.showing()) << "no closing before the advert allows it";

  // Past the 1 second that allows closing but short of the 4 that finish the advert, which is the
  // span where closing asks first.
  f.Run(1.5);
  ASSERT_TRUE(ads->shown() && ads->shown()->mayClose);
  EXPECT_TRUE(card.Tap({270, 100}, f.host->viewport()));
  EXPECT_TRUE(card.showing()) << "a tap beside the button closes nothing";
  EXPECT_FALSE(card.asking());
  EXPECT_TRUE(card.Tap(CloseButton(), f.host->viewport()));
  ASSERT_TRUE(card.asking()) << "closing a rewarded advert early asks first";
  // While the question is up, a second tap at the same place confirms the close.
  EXPECT_TRUE(card.Tap(CloseButton(), f.host->viewport()));
  EXPECT_FALSE(card.showing());
  f.Run(0.1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], RewardedResult::Skipped) << "closed before its end";
}

TEST_F(AdCardTest, TheEarlyCloseQuestionCanBeAnsweredEitherWay) {
  AdCard card(*f.host);
  ads->ShowRewarded();
  f.Run(1.5);
  ASSERT_TRUE(card.Tap(CloseButton(), f.host->viewport()));
  ASSERT_TRUE(card.asking());
  EXPECT_TRUE(card.Tap({270, 100}, f.host->viewport()));
  EXPECT_TRUE(card.asking()) << "only an answer ends the question";
  EXPECT_TRUE(card.Tap(KeepWatchingButton(), f.host->viewport()));
  EXPECT_FALSE(card.asking());
  EXPECT_TRUE(card.showing()) << "the advert plays on";
  // Together with the 1.5 seconds before, this makes 4.5, past the advert's 4.
  f.Run(3);
  ASSERT_TRUE(ads->shown().has_value());
  EXPECT_EQ(ads->shown()->secondsLeft, 0);
  EXPECT_TRUE(card.Tap(CloseButton(), f.host->viewport()));
  EXPECT_FALSE(card.showing()) << "at its end it closes without a question";
  f.Run(0.1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], RewardedResult::Finished);
}

TEST_F(AdCardTest, AnInterstitialClosesWithoutAQuestion) {
  AdCard card(*f.host);
  ASSERT_TRUE(ads->IsInterstitialReady());
  ads->ShowInterstitial();
  f.Run(2.5);
  // Time must still be left here, or the missing question could be put down to the advert having
  // ended.
  ASSERT_TRUE(ads->shown() && ads->shown()->mayClose && ads->shown()->secondsLeft > 0);
  EXPECT_TRUE(card.Tap(CloseButton(), f.host->viewport()));
  EXPECT_FALSE(card.asking());
  EXPECT_FALSE(card.showing());
}

// This fixture provides no advert layer, so the card has nothing to show and leaves taps to the
// game.
TEST(AdCard, AHostWithoutTheLocalAdLayerNeverShowsIt) {
  testing::HostFixture f;
  AdCard card(*f.host);
  EXPECT_FALSE(card.showing());
  EXPECT_FALSE(card.Tap({270, 670}, f.host->viewport()));
}

}  // namespace
}  // namespace parklot::app
