/*
 * Drives AdsManager through the fixture's ad layer and clock, and checks when an advert may appear
 * and what it does to the game. A test makes a manager, usually waits for the layer to be ready,
 * asks for an interstitial or a rewarded advert and ends it with EndShown, which reaches the
 * manager within the same call. Interstitials depend on the stored pacing time, on RemoteVariables
 * and on the layer having one ready. While an advert is open the time scale is 0 and the sound is
 * paused.
 */
#include "presentation/audio_manager.h"
#include "services/ads_manager.h"
#include "services/services_fixture.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"
#include "state/stored_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace parklot {
namespace {

namespace keys = preference_keys;

constexpr ClockTicks kEpsilon = kTicksPerSecond / 1000;  // 1 ms, well above double rounding of ticks

class AdsManagerTest : public ::testing::Test {
 protected:
  AdsManager& MakeManager() { return f.scene().CreateObject("AdsManager").AddComponent<AdsManager>(); }

  // A manager whose ad layer has reported ready.
  AdsManager& ReadyManager() {
    AdsManager& manager = MakeManager();
    // The layer is not ready after 0.5 seconds but is after 1.1, as the first test below shows, so
    // this wait is long enough.
    f.Run(1.1);
    EXPECT_TRUE(AdsManager::Initialized);
    return manager;
  }

  // One interstitial trigger; an advert it shows is dismissed at once, which restarts the pacing.
  bool TriggerShows(AdsManager& manager) {
    // The advert is ended with no frame in between, so the pacing time it leaves equals the clock
    // at the trigger. False means that nothing came on screen, whatever the reason.
    manager.ShowInterstitial();
    if (!f.ads->shown()) return false;
    EXPECT_EQ(f.ads->shown()->kind, AdKind::Interstitial);
    f.ads->EndShown(RewardedResult::Finished);
    return true;
  }

  // A rewarded request whose answers are written down, with the time scale each saw.
  struct Answer {
    bool watched;
    float timeScale;
  };
  void Request(AdsManager& manager) {
    // Answers are appended, not overwritten, so a callback called twice would show up as a second
    // entry. The time scale is read inside the callback, which tells whether the game was released
    // before the answer.
    manager.ShowRewarded([this](bool watched) { answers.push_back({watched, f.host->time().timeScale}); });
  }

  std::optional<ClockTicks> Pacing() {
    // An absent key becomes nullopt, which keeps "never recorded" apart from a stored time of 0.
    if (!f.store().HasKey(keys::LastInterstitialSeconds)) return std::nullopt;
    return ReadStoredTicks(f.store(), keys::LastInterstitialSeconds);
  }

  testing::ServicesFixture f;
  std::vector<Answer> answers;
};

TEST_F(AdsManagerTest, StartsTheAdLayerOncePerRunAndShowsTheBannerWhenReady) {
  MakeManager();
  EXPECT_EQ(f.ads->startKeys(), std::vector<std::string>{f.settings.adAppKey});
  f.Run(0.5);
  EXPECT_FALSE(AdsManager::Initialized);
  EXPECT_FALSE(f.ads->bannerShown());

  // A new area before the layer is ready asks again.
  f.host->RegisterScene(1, [](Scene& scene) { scene.CreateObject("AdsManager").AddComponent<AdsManager>(); });
  f.host->LoadSceneNow(1);
  EXPECT_EQ(f.ads->startKeys().size(), 2u);
  f.Run(0.6);
  EXPECT_TRUE(AdsManager::Initialized);
  EXPECT_TRUE(f.ads->bannerShown());
  EXPECT_EQ(f.ads->bannerLoads(), 1);

  // Once ready, later areas do not start it again.
  f.host->LoadSceneNow(1);
  EXPECT_EQ(f.ads->startKeys().size(), 2u);
  ASSERT_NE(AdsManager::instance, nullptr);
  AdsManager::instance->HideBanner();
  EXPECT_FALSE(f.ads->bannerShown());
}

TEST_F(AdsManagerTest, ADestroyedManagerLeavesEveryNotification) {
  AdsManager& manager = MakeManager();
  const AdLayer& layer = *f.ads;
  const AdMediationService& mediation = *f.ads;
  EXPECT_TRUE(layer.OnReady.Has(&manager));
  f.scene().Destroy(manager.gameObject());
  f.Frame();
  // Listener counts cannot be negative, so a sum of 0 proves that each of the eight is 0.
  EXPECT_EQ(layer.OnReady.ListenerCount() + layer.OnInterstitialDismissed.ListenerCount() +
                layer.OnInterstitialFailed.ListenerCount() + layer.OnRewardedClosed.ListenerCount() +
                mediation.OnInterstitialOpened.ListenerCount() + mediation.OnInterstitialClosed.ListenerCount() +
                mediation.OnRewardedOpened.ListenerCount() + mediation.OnRewardedClosed.ListenerCount(),
            0u);
  EXPECT_EQ(AdsManager::instance, nullptr);
}

TEST_F(AdsManagerTest, AFreshInstallShowsTheFirstInterstitial) {
  AdsManager& manager = ReadyManager();
  EXPECT_FALSE(Pacing());
  EXPECT_TRUE(AdsManager::isInterstitialAvailable());
  EXPECT_TRUE(TriggerShows(manager));
  EXPECT_EQ(Pacing(), f.clock->NowTicks()) << "the pause starts when the interstitial is dismissed";
}

// With an interval of 30 and a dismissal at t, a trigger 1 ms before t + 30 s is refused and one
// at exactly t + 30 s shows, which moves the stored time on to that moment.
TEST_F(AdsManagerTest, TheNextInterstitialWaitsTheFullPauseAfterTheDismissal) {
  for (int freq : {30, 45, 1}) {
    SCOPED_TRACE(freq);
    RemoteVariables::interstitial_freq = freq;
    // Without this the round for 45 would begin inside the pause left by the round for 30, since
    // getting ready takes only 1.1 seconds.
    f.store().DeleteKey(keys::LastInterstitialSeconds);
    AdsManager& manager = ReadyManager();
    const ClockTicks t = f.clock->NowTicks();
    ASSERT_TRUE(TriggerShows(manager));
    const ClockTicks due = t + freq * kTicksPerSecond;
    f.clock->Set(due - kEpsilon);
    EXPECT_FALSE(AdsManager::isInterstitialAvailable());
    EXPECT_FALSE(TriggerShows(manager));
    EXPECT_EQ(Pacing(), t) << "a trigger that shows nothing records nothing";
    f.clock->Set(due);
    EXPECT_TRUE(AdsManager::isInterstitialAvailable()) << "exactly the interval counts as over";
    EXPECT_TRUE(TriggerShows(manager));
    EXPECT_EQ(Pacing(), due);
    f.scene().Destroy(manager.gameObject());
    f.Frame();
  }
}

// All three triggers come with no frame between them: zero time elapsed already meets an interval
// of 0.
TEST_F(AdsManagerTest, AZeroIntervalShowsOnEveryAllowedTrigger) {
  RemoteVariables::interstitial_freq = 0;
  AdsManager& manager = ReadyManager();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(TriggerShows(manager)) << i;
}

TEST_F(AdsManagerTest, NothingIsShownWhenDisabledNotReadyOrFailed) {
  AdsManager& manager = ReadyManager();
  RemoteVariables::ads_enabled = false;
  EXPECT_FALSE(TriggerShows(manager));
  RemoteVariables::ads_enabled = true;
  f.ads->SetInterstitialReady(false);
  EXPECT_FALSE(TriggerShows(manager));
  EXPECT_FALSE(Pacing());

  // A failed interstitial leaves the pacing clock alone, so the next trigger may try again.
  f.ads->SetInterstitialReady(true);
  f.ads->FailNextShow();
  manager.ShowInterstitial();
  f.Frame();
  EXPECT_FALSE(Pacing());
  EXPECT_TRUE(TriggerShows(manager));
}

// An elapsed time of -3600 seconds is less than the interval, so the trigger is refused rather
// than taken as a fresh start. The 30 seconds are the interval in force when a test sets none.
TEST_F(AdsManagerTest, AClockSetBackWaitsUntilItPassesTheStoredTimeAndTheInterval) {
  AdsManager& manager = ReadyManager();
  const ClockTicks t = f.clock->NowTicks();
  ASSERT_TRUE(TriggerShows(manager));
  f.clock->Set(t - 3600 * kTicksPerSecond);
  EXPECT_FALSE(TriggerShows(manager));
  f.clock->Set(t + 29 * kTicksPerSecond);
  EXPECT_FALSE(TriggerShows(manager));
  f.clock->Set(t + 30 * kTicksPerSecond);
  EXPECT_TRUE(TriggerShows(manager));
}

TEST_F(AdsManagerTest, AWatchedRewardedAdvertRestartsThePacingASkippedOneDoesNot) {
  const struct {
    RewardedResult outcome;
    bool watched;
    bool pacingRestarted;
  } cases[] = {
      {RewardedResult::Finished, true, true},
      {RewardedResult::Skipped, false, false},
      {RewardedResult::Failed, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    answers.clear();
    // Ten minutes carry the clock past the pause left by the round before, so only this round's
    // advert can hold back the interstitial at the end.
    f.clock->AdvanceSeconds(600);
    const std::optional<ClockTicks> before = Pacing();
    AdsManager& manager = ReadyManager();
    Request(manager);
    f.Run(2);
    const ClockTicks t = f.clock->NowTicks();
    f.ads->EndShown(c.outcome);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].watched, c.watched);
    if (c.pacingRestarted) {
      EXPECT_EQ(Pacing(), t);
      f.clock->Set(t + 30 * kTicksPerSecond - kEpsilon);
      EXPECT_FALSE(TriggerShows(manager));
      f.clock->Set(t + 30 * kTicksPerSecond);
    } else {
      EXPECT_EQ(Pacing(), before) << "the pacing clock is not touched";
    }
    EXPECT_TRUE(TriggerShows(manager));
    f.scene().Destroy(manager.gameObject());
    f.Frame();
  }
}

TEST_F(AdsManagerTest, WithNothingReadyTheCallbackGetsFalseAtOnceAndTheTimeScaleStays) {
  AdsManager& manager = MakeManager();  // the layer is not ready yet
  // The game is already frozen before the request. An advert that never opens must not unfreeze
  // it, so the scale is expected to stay 0 after both refusals.
  f.host->time().SetTimeScale(0);
  Request(manager);
  ASSERT_EQ(answers.size(), 1u) << "answered before ShowRewarded returned";
  EXPECT_FALSE(answers[0].watched);
  EXPECT_EQ(f.host->time().timeScale, 0.0f);

  f.Run(1.1);
  f.ads->SetRewardedReady(false);
  Request(manager);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].watched);
  EXPECT_EQ(f.host->time().timeScale, 0.0f);
  f.Run(1);
  EXPECT_EQ(answers.size(), 2u) << "never answered twice";
  EXPECT_EQ(manager.shouldReward != nullptr, true) << "the callback stays stored";
}

// The freeze and the pause in the sound take hold within ShowRewarded, before any frame. On the
// way back the scale is already 1 when the callback runs, for a failed result as for a watched
// one.
TEST_F(AdsManagerTest, AShownRewardedAdvertFreezesTheGameAndAnswersWithTheTimeScaleBackAt1) {
  for (RewardedResult outcome : {RewardedResult::Finished, RewardedResult::Skipped, RewardedResult::Failed}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    answers.clear();
    AdsManager& manager = ReadyManager();
    Request(manager);
    EXPECT_TRUE(answers.empty()) << "the answer comes from the advert's result";
    EXPECT_EQ(f.host->time().timeScale, 0.0f);
    EXPECT_TRUE(f.audio->paused());
    f.Run(1);
    f.ads->EndShown(outcome);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].watched, outcome == RewardedResult::Finished);
    EXPECT_EQ(answers[0].timeScale, 1.0f);
    EXPECT_FALSE(f.audio->paused());
    f.scene().Destroy(manager.gameObject());
    f.Frame();
  }
}

// The scale goes back to 1 first and the callback runs after it, so a freeze made in the callback
// survives.
TEST_F(AdsManagerTest, ACallerMayFreezeTheGameAgainInItsCallback) {
  AdsManager& manager = ReadyManager();
  manager.ShowRewarded([this](bool watched) {
    if (!watched) f.host->time().SetTimeScale(0);
  });
  f.ads->EndShown(RewardedResult::Skipped);
  EXPECT_EQ(f.host->time().timeScale, 0.0f) << "nothing after the result sets it back";
}

// Unlike an advert that was not ready, one that fails while opening is answered a frame later, and
// the scale goes from the caller's 0 to 1.
TEST_F(AdsManagerTest, ARewardedShowThatFailsAnswersFalseInTheNextFrame) {
  AdsManager& manager = ReadyManager();
  f.ads->FailNextShow();
  f.host->time().SetTimeScale(0);
  Request(manager);
  EXPECT_TRUE(answers.empty());
  f.Frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].watched);
  EXPECT_EQ(answers[0].timeScale, 1.0f);
}

// The interstitial dismissed just before would block another one, and the switch is off as well;
// neither holds back a rewarded advert.
TEST_F(AdsManagerTest, RewardedAdvertsIgnoreTheSwitchAndThePacing) {
  AdsManager& manager = ReadyManager();
  ASSERT_TRUE(TriggerShows(manager));
  RemoteVariables::ads_enabled = false;
  Request(manager);
  f.ads->EndShown(RewardedResult::Finished);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].watched);
}

TEST_F(AdsManagerTest, DisabledAdsShowNoBannerAndNoInterstitial) {
  RemoteVariables::ads_enabled = false;
  AdsManager& manager = ReadyManager();
  EXPECT_FALSE(f.ads->bannerShown());
  EXPECT_FALSE(TriggerShows(manager));
}

TEST_F(AdsManagerTest, SoundSwitchedOffStaysOffAfterAnAdvert) {
  for (int sound : {-1, 0}) {
    SCOPED_TRACE(sound);
    // The watched advert of the round before restarted the pacing, and 60 seconds clear its
    // 30-second pause.
    f.clock->AdvanceSeconds(60);
    // Here -1 is sound off and 0 is sound on. The paused state is set to match, so that the state
    // after each advert can be compared with the one before it; during the rewarded advert it is
    // paused in both rounds.
    AudioManager::SetSoundToggle(sound);
    f.audio->SetPaused(sound == -1);
    AdsManager& manager = ReadyManager();
    ASSERT_TRUE(TriggerShows(manager));
    EXPECT_EQ(f.audio->paused(), sound == -1);
    EXPECT_EQ(f.host->time().timeScale, 1.0f);
    Request(manager);
    EXPECT_TRUE(f.audio->paused());
    f.ads->EndShown(RewardedResult::Finished);
    EXPECT_EQ(f.audio->paused(), sound == -1);
    f.scene().Destroy(manager.gameObject());
    f.Frame();
  }
}

TEST_F(AdsManagerTest, AnInterstitialFreezesTheGameWhileItIsOpen) {
  AdsManager& manager = ReadyManager();
  manager.ShowInterstitial();
  ASSERT_TRUE(f.ads->shown());
  EXPECT_EQ(f.host->time().timeScale, 0.0f);
  EXPECT_TRUE(f.audio->paused());
  const double gameTime = f.host->time().gameTime;
  f.Run(3);
  EXPECT_EQ(f.host->time().gameTime, gameTime);
  EXPECT_TRUE(f.ads->Close());
  EXPECT_EQ(f.host->time().timeScale, 1.0f);
  EXPECT_FALSE(f.audio->paused());
}

TEST_F(AdsManagerTest, AResultAfterTheManagerIsGoneIsDropped) {
  f.host->RegisterScene(1, [](Scene&) {});
  AdsManager& manager = ReadyManager();
  Request(manager);
  f.host->LoadSceneNow(1);  // an area without an ad manager
  // The layer still had the advert open and accepts the result, but the manager that held the
  // callback went with its scene: no answer, no stored time.
  EXPECT_TRUE(f.ads->EndShown(RewardedResult::Finished));
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(Pacing());
}

}  // namespace
}  // namespace parklot
