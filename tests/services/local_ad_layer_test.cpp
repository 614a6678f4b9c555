/*
 * Drives the local advert layer through start, show and close, and compares the order of its
 * notifications. A trace joins both interfaces of the layer and writes each call as a short text,
 * so a test can match the whole sequence at once. Time moves just when the fixture runs frames:
 * readiness, countdowns and failed shows all wait for them, while an advert that can be served
 * opens within the call. A test starts the layer and lets it become ready before it shows an
 * advert.
 */
#include "platform/services/local_ad_layer.h"
#include "services/services_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace parklot {
namespace {

// Writes down every notification and result of the layer, in order.
struct Trace {
  // Both interfaces have an OnRewardedClosed, so each is joined through a reference to its own
  // base. The handlers capture this, so a Trace must stay where it was built and not be copied or
  // moved.
  explicit Trace(LocalAdLayer& ads) {
    AdLayer& layer = ads;
    AdMediationService& mediation = ads;
    layer.OnReady.Join(this, [this] { seen.push_back("ready"); });
    layer.OnInterstitialDismissed.Join(this, [this] { seen.push_back("dismissed"); });
    layer.OnInterstitialFailed.Join(this, [this](const AdError& e) { seen.push_back("failed " + std::to_string(e.code)); });
    layer.OnRewardedClosed.Join(this, [this] { seen.push_back("layer rewarded closed"); });
    mediation.OnInterstitialOpened.Join(this, [this] { seen.push_back("inter opened"); });
    mediation.OnInterstitialClosed.Join(this, [this] { seen.push_back("inter closed"); });
    mediation.OnRewardedOpened.Join(this, [this] { seen.push_back("rw opened"); });
    mediation.OnRewardedClosed.Join(this, [this] { seen.push_back("rw closed"); });
    // Kept apart from seen, so that the expected sequences list notifications and results alone.
    mediation.OnImpressionTracked.Join(this, [this](const ImpressionData& d) { impressions.push_back(d); });
    layer.SetRewardedResultHandler([this](RewardedResult r) {
      seen.push_back(r == RewardedResult::Finished ? "finished" : r == RewardedResult::Skipped ? "skipped" : "result failed");
    });
  }
  std::vector<std::string> seen;
  std::vector<ImpressionData> impressions;
};

class LocalAdLayerTest : public ::testing::Test {
 protected:
  // Started and ready, with the trace cleared.
  void StartReady() {
    f.ads->Start("0a1b2c3d4");
    f.Run(1.1);
    // A failed ASSERT in a helper leaves the helper and not the test, which would then go on with
    // a layer that is not ready.
    ASSERT_TRUE(f.ads->ready());
    // Drops the "ready" entry; impressions are not cleared here.
    trace.seen.clear();
  }

  testing::ServicesFixture f;
  // Must follow f: members are built in order of declaration, and this one reads f.ads.
  Trace trace{*f.ads};
};

TEST_F(LocalAdLayerTest, BecomesReadyAMomentAfterStartAndOnlyOnce) {
  EXPECT_FALSE(f.ads->IsInterstitialReady());
  EXPECT_FALSE(f.ads->IsRewardedAvailable());
  f.ads->Start("0a1b2c3d4");
  f.Run(0.5);
  EXPECT_FALSE(f.ads->ready());
  // A second Start during the wait is recorded as a key but begins no second countdown: the layer
  // is ready 1.1 seconds after the first call, and two more seconds bring no further "ready".
  f.ads->Start("0a1b2c3d4");
  f.Run(0.6);
  EXPECT_TRUE(f.ads->ready());
  EXPECT_TRUE(f.ads->IsInterstitialReady());
  EXPECT_TRUE(f.ads->IsRewardedAvailable());
  f.Run(2);
  EXPECT_EQ(trace.seen, std::vector<std::string>{"ready"});
  EXPECT_EQ(f.ads->startKeys().size(), 2u);
}

TEST_F(LocalAdLayerTest, ReadinessRunsOnRealTimeWhileTheGameIsFrozen) {
  f.host->time().SetTimeScale(0);
  f.ads->Start("0a1b2c3d4");
  f.Run(1.1);
  EXPECT_TRUE(f.ads->ready());
}

TEST_F(LocalAdLayerTest, AStartWithoutAKeyNeverBecomesReady) {
  f.ads->Start("");
  f.Run(3);
  EXPECT_FALSE(f.ads->ready());
  EXPECT_TRUE(trace.seen.empty());
}

TEST_F(LocalAdLayerTest, AnInterstitialCountsDownMayBeClosedAfterAWhileAndIsDismissed) {
  StartReady();
  f.ads->ShowInterstitial();
  ASSERT_TRUE(f.ads->shown());
  EXPECT_EQ(f.ads->shown()->kind, AdKind::Interstitial);
  EXPECT_FALSE(f.ads->shown()->mayClose);
  EXPECT_FALSE(f.ads->IsInterstitialReady()) << "one advert at a time";
  EXPECT_FALSE(f.ads->Close());
  f.Run(2.1);
  EXPECT_TRUE(f.ads->shown()->mayClose);
  // The countdown starts at 5 seconds, so 2.9 are left; the tolerance allows for time passing in
  // whole frames.
  EXPECT_NEAR(f.ads->shown()->secondsLeft, 5 - 2.1, 0.05);
  EXPECT_TRUE(f.ads->Close());
  EXPECT_FALSE(f.ads->shown());
  // The mediation side hears of the close before the layer reports the dismissal, and the refused
  // Close earlier left no entry.
  EXPECT_EQ(trace.seen, (std::vector<std::string>{"inter opened", "inter closed", "dismissed"}));
  ASSERT_EQ(trace.impressions.size(), 1u);
  EXPECT_EQ(trace.impressions[0].adUnit, f.settings.interstitialAdUnit);
  EXPECT_TRUE(trace.impressions[0].revenue);
}

TEST_F(LocalAdLayerTest, RewardedOutcomesArriveAfterTheCloseNotifications) {
  const struct {
    const char* name;
    std::function<void(testing::ServicesFixture&)> end;
    const char* result;
  } cases[] = {
      {"watched to the end", [](auto& fx) { fx.Run(15.1); EXPECT_TRUE(fx.ads->Close()); }, "finished"},
      {"closed early", [](auto& fx) { fx.Run(3.1); EXPECT_TRUE(fx.ads->Close()); }, "skipped"},
      {"scripted finish", [](auto& fx) { fx.ads->EndShown(RewardedResult::Finished); }, "finished"},
      {"scripted skip", [](auto& fx) { fx.ads->EndShown(RewardedResult::Skipped); }, "skipped"},
      {"broke while showing", [](auto& fx) { fx.ads->EndShown(RewardedResult::Failed); }, "result failed"},
  };
  StartReady();
  // The five adverts run one after another on the same layer, so each ending must also free it for
  // the next show.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.seen.clear();
    f.ads->ShowRewarded();
    ASSERT_TRUE(f.ads->shown());
    EXPECT_EQ(f.ads->shown()->kind, AdKind::Rewarded);
    c.end(f);
    EXPECT_FALSE(f.ads->shown());
    // The result comes last, so its handler may rely on the advert being gone for both interfaces.
    EXPECT_EQ(trace.seen, (std::vector<std::string>{"rw opened", "rw closed", "layer rewarded closed", c.result}));
  }
}

TEST_F(LocalAdLayerTest, AShowThatCannotBeServedFailsInTheNextFrame) {
  StartReady();
  f.ads->SetRewardedReady(false);
  f.ads->ShowRewarded();
  // Nothing may be reported inside the call itself; the caller gets the failure a frame later.
  EXPECT_TRUE(trace.seen.empty());
  f.Frame();
  EXPECT_EQ(trace.seen, std::vector<std::string>{"result failed"});

  trace.seen.clear();
  f.ads->SetInterstitialReady(false);
  f.ads->ShowInterstitial();
  f.Frame();
  // Made ready again so that the next failure comes from the script, with code 2, and not from the
  // missing advert, which gives code 1.
  f.ads->SetInterstitialReady(true);
  f.ads->FailNextShow();
  f.ads->ShowInterstitial();
  f.Frame();
  f.ads->ShowInterstitial();
  // No frame runs after the third show, so "inter opened" proves that a successful one opens at
  // once. The two failed shows count no impression.
  EXPECT_EQ(trace.seen, (std::vector<std::string>{"failed 1", "failed 2", "inter opened"}))
      << "the scripted failure is for one show only";
  EXPECT_EQ(trace.impressions.size(), 1u);
}

TEST_F(LocalAdLayerTest, ImpressionsCarryTheScriptedRevenue) {
  StartReady();
  f.ads->SetImpressionRevenue(std::nullopt);
  f.ads->ShowRewarded();
  f.ads->EndShown(RewardedResult::Finished);
  f.ads->SetImpressionRevenue(0.5);
  f.ads->ShowRewarded();
  // The second advert is still open here, so impressions are counted at the opening and take the
  // revenue set before the show.
  ASSERT_EQ(trace.impressions.size(), 2u);
  EXPECT_FALSE(trace.impressions[0].revenue);
  EXPECT_EQ(trace.impressions[1].revenue, 0.5);
  EXPECT_EQ(trace.impressions[1].adUnit, f.settings.rewardedVideoAdUnit);
}

TEST_F(LocalAdLayerTest, TheBannerShowsUntilHidden) {
  // Works without a Start, unlike the full-screen adverts.
  f.ads->LoadBanner();
  EXPECT_TRUE(f.ads->bannerShown());
  f.ads->HideBanner();
  EXPECT_FALSE(f.ads->bannerShown());
  EXPECT_EQ(f.ads->bannerLoads(), 1);
}

TEST_F(LocalAdLayerTest, KeepsTickingAcrossSceneLoads) {
  f.host->RegisterScene(1, [](Scene&) {});
  f.ads->Start("0a1b2c3d4");
  f.Run(0.5);
  f.host->LoadSceneNow(1);
  // The half second before the scene load counts too: 0.5 and 0.6 make the 1.1 seconds that are
  // enough. A timer owned by the old scene would have been lost.
  f.Run(0.6);
  EXPECT_TRUE(f.ads->ready());
}

}  // namespace
}  // namespace parklot
