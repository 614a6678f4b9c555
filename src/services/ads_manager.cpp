/*
 * Connects the game to the ad layer and the mediation service. Creation reads the build settings,
 * subscribes to both services and starts the ad layer, whose ready report then loads the banner.
 * The two services split the work: mediation's opened and closed events freeze and unfreeze the
 * game, while the ad layer's events and result handler drive the pacing clock and the reward
 * callback. Interstitials and rewarded adverts share one stored time, from which the pause before
 * the next interstitial is measured.
 */
#include "services/ads_manager.h"

#include "platform/build_settings.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/services/audio.h"
#include "presentation/audio_manager.h"
#include "state/play_stats.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"
#include "state/stored_values.h"

namespace parklot {
namespace {

namespace keys = preference_keys;

// Initialized has to go back to false together with the pointer; left true, it would make the next
// OnCreate skip starting the ad layer.
RunStaticReset reset_([] {
  AdsManager::instance = nullptr;
  AdsManager::Initialized = false;
});

}  // namespace

void AdsManager::OnCreate() {
  instance = this;
  if (const auto* settings = host().Find<BuildSettings>()) {
    _appKey = settings->adAppKey;
    _bannerAdUnits = {settings->bannerAdUnit};
    _interstitialAdUnits = {settings->interstitialAdUnit};
    _rewardedVideoAdUnits = {settings->rewardedVideoAdUnit};
    _rewardedRichMediaAdUnits = {settings->rewardedRichMediaAdUnit};
  }

  AdLayer* layer = host().Find<AdLayer>();
  if (layer) {
    // The listeners are in place before Start below, so a ready report made during that call still
    // reaches OnAdLayerReady.
    Listen(layer->OnReady, [this] { OnAdLayerReady(); });
    Listen(layer->OnInterstitialDismissed, [this] { OnInterstitialDismissed(); });
    Listen(layer->OnInterstitialFailed, [this](const AdError& error) { OnInterstitialFailed(error); });
    Listen(layer->OnRewardedClosed, [this] { OnRewardedAdClosed(); });
  }
  if (auto* mediation = host().Find<AdMediationService>()) {
    Listen(mediation->OnInterstitialOpened, [this] { OnInterOpened(); });
    Listen(mediation->OnInterstitialClosed, [this] { OnInterClosed(); });
    Listen(mediation->OnRewardedOpened, [this] { OnRwOpened(); });
    Listen(mediation->OnRewardedClosed, [this] { OnRwClosed(); });
  }
  if (!layer) return;

  if (!Initialized) {
    if (_appKey.empty()) {
      log::Error("AdsManager: no build settings on the host, so the ad layer is not started");
    } else {
      layer->Start(_appKey);
    }
  }
  layer->SetRewardedResultHandler([this, alive = std::weak_ptr<bool>(alive_)](RewardedResult result) {
    if (alive.expired()) return;
    RewardedAdResultCallback(result);
  });
}

void AdsManager::OnDestroyed() {
  // Dropping the only owner expires the weak pointer held by the result handler, so a result that
  // comes later is ignored.
  alive_.reset();
  if (instance == this) instance = nullptr;
}

void AdsManager::OnAdLayerReady() {
  Initialized = true;
  ShowBanner();
}

void AdsManager::ShowBanner() {
  if (!RemoteVariables::ads_enabled) return;
  if (auto* layer = host().Find<AdLayer>()) layer->LoadBanner();
}

void AdsManager::HideBanner() {
  if (auto* layer = host().Find<AdLayer>()) layer->HideBanner();
}

bool AdsManager::isInterstitialAvailable() {
  Host& host = Host::Current();
  // With an interstitial_freq of 30, 29.9 seconds since the stored time is too early and 30 is
  // enough.
  const double elapsed =
      SecondsSinceStored(host.preferences(), host.clock(), keys::LastInterstitialSeconds);
  return elapsed >= static_cast<double>(RemoteVariables::interstitial_freq);
}

void AdsManager::ShowInterstitial() {
  if (!RemoteVariables::ads_enabled) return;
  AdLayer* layer = host().Find<AdLayer>();
  if (!layer || !layer->IsInterstitialReady()) return;
  if (!isInterstitialAvailable()) return;
  layer->ShowInterstitial();
}

void AdsManager::ShowRewarded(std::function<void(bool)> callback) {
  // Stored before the advert starts, because RewardedAdResultCallback takes the callback from here
  // and not from this call.
  shouldReward = callback;
  AdLayer* layer = host().Find<AdLayer>();
  if (layer && layer->IsRewardedAvailable()) {
    layer->ShowRewarded();
  } else if (callback) {
    callback(false);
  }
}

void AdsManager::RewardedAdResultCallback(RewardedResult result) {
  host().time().SetTimeScale(1);
  // A copy: the callback may make a new request, which replaces shouldReward.
  const auto callback = shouldReward;
  switch (result) {
    case RewardedResult::Finished:
      // A watched rewarded advert restarts the pause as well. This happens before the callback, so
      // an interstitial requested inside the callback is already measured from the new time.
      RestartPacing();
      play_stats::NoteAdvert(host().preferences());
      if (callback) callback(true);
      break;
    case RewardedResult::Skipped:
    case RewardedResult::Failed:
      if (callback) callback(false);
      break;
    default:
      break;
  }
}

void AdsManager::RestartPacing() {
  WriteStoredTicks(host().preferences(), keys::LastInterstitialSeconds, host().clock().NowTicks());
}

void AdsManager::OnInterstitialDismissed() {
  RestartPacing();
  play_stats::NoteAdvert(host().preferences());
}

// The pacing clock keeps its value, so the next trigger may try again.
void AdsManager::OnInterstitialFailed(const AdError&) {}

void AdsManager::OnRewardedAdClosed() { host().time().SetTimeScale(1); }

void AdsManager::Freeze() {
  if (auto* audio = host().Find<AudioService>()) audio->SetPaused(true);
  host().time().SetTimeScale(0);
}

void AdsManager::Unfreeze() {
  // A SoundToggle of -1 leaves the audio paused after the advert; with other values the sound
  // comes back.
  if (auto* audio = host().Find<AudioService>()) audio->SetPaused(AudioManager::SoundToggle() == -1);
  host().time().SetTimeScale(1);
}

void AdsManager::OnInterOpened() { Freeze(); }
void AdsManager::OnInterClosed() { Unfreeze(); }
void AdsManager::OnRwOpened() { Freeze(); }
void AdsManager::OnRwClosed() { Unfreeze(); }

}  // namespace parklot
