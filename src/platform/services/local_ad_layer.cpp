/*
 * Simulates adverts with timers: Start creates a driver component that feeds real time to Tick,
 * which makes the layer ready, counts down the shown advert and delivers queued failures. A show
 * request either goes through Open, which raises its notifications at once, or is queued for Tick.
 * Close and EndShown both end in Finish. One advert can be shown at a time, because a shown one
 * makes both readiness checks false.
 */
#include "platform/services/local_ad_layer.h"

#include "platform/host.h"
#include "platform/log.h"

#include <algorithm>
#include <utility>

namespace parklot {
namespace {

// Ticks the layer once a frame with real time, so adverts count down while the game is frozen.
class LocalAdLayerDriver final : public Component {
 public:
  // Held weakly, so the component kept across scenes does not keep the layer alive.
  explicit LocalAdLayerDriver(std::weak_ptr<LocalAdLayer> layer) : layer_(std::move(layer)) {}

 protected:
  void OnFrame() override {
    // The locked pointer keeps the layer alive through Tick, even if a handler drops the last
    // other reference.
    if (auto layer = layer_.lock()) layer->Tick(host().time().realDeltaTime);
  }

 private:
  std::weak_ptr<LocalAdLayer> layer_;
};

}  // namespace

LocalAdLayer::LocalAdLayer(Host& host, LocalAdUnits units) : LocalAdLayer(host, std::move(units), Timing{}) {}

LocalAdLayer::LocalAdLayer(Host& host, LocalAdUnits units, Timing timing)
    : host_(host), units_(std::move(units)), timing_(timing) {}

void LocalAdLayer::Start(const std::string& appKey) {
  start_keys_.push_back(appKey);
  // A repeated start is recorded but must not add a second driver, which would count time twice a
  // frame. A start with an empty key sets neither flag, so a later one with a key still works.
  if (starting_ || ready_) return;
  if (appKey.empty()) {
    log::Error("local ad layer: started without an application key; it never becomes ready");
    return;
  }
  starting_ = true;
  until_ready_ = timing_.readySeconds;
  MakeDriver();
}

void LocalAdLayer::MakeDriver() {
  GameObject& object = host_.scene().CreateObject("LocalAdLayer");
  object.KeepAcrossScenes();
  // weak_from_this is empty unless a shared_ptr owns the layer, and the driver would then never
  // tick it.
  object.AddComponent<LocalAdLayerDriver>(weak_from_this());
}

bool LocalAdLayer::IsInterstitialReady() const { return ready_ && interstitial_stocked_ && !shown_; }

bool LocalAdLayer::IsRewardedAvailable() const { return ready_ && rewarded_stocked_ && !shown_; }

void LocalAdLayer::ShowInterstitial() {
  if (!IsInterstitialReady() || fail_next_show_) {
    // The second field is true when the advert was ready and only the script made it fail, which
    // later picks the error code. A request that was not ready uses up the scripted failure too.
    pending_failures_.push_back({AdKind::Interstitial, IsInterstitialReady()});
    fail_next_show_ = false;
    return;
  }
  Open(AdKind::Interstitial);
}

void LocalAdLayer::ShowRewarded() {
  if (!IsRewardedAvailable() || fail_next_show_) {
    pending_failures_.push_back({AdKind::Rewarded, IsRewardedAvailable()});
    fail_next_show_ = false;
    return;
  }
  Open(AdKind::Rewarded);
}

void LocalAdLayer::SetRewardedResultHandler(std::function<void(RewardedResult)> handler) {
  rewarded_handler_ = std::move(handler);
}

void LocalAdLayer::LoadBanner() {
  ++banner_loads_;
  banner_shown_ = true;
}

void LocalAdLayer::HideBanner() { banner_shown_ = false; }

void LocalAdLayer::Open(AdKind kind) {
  const bool interstitial = kind == AdKind::Interstitial;
  // Filled before the handlers run, so a show request made by one of them is queued as not ready.
  shown_ = ShownAdvert{kind, interstitial ? timing_.interstitialSeconds : timing_.rewardedSeconds, false};
  shown_for_ = 0;
  if (interstitial) {
    OnInterstitialOpened.Raise();
  } else {
    OnRewardedOpened.Raise();
  }
  OnImpressionTracked.Raise(ImpressionData{"local", interstitial ? units_.interstitial : units_.rewardedVideo,
                                           interstitial ? "interstitial" : "rewarded_video", revenue_,
                                           "estimated"});
}

void LocalAdLayer::Tick(float realSeconds) {
  if (starting_) {
    until_ready_ -= realSeconds;
    if (until_ready_ <= 0) {
      starting_ = false;
      // Set before OnReady, so its handlers can show an advert at once; that advert is then
      // counted down by this same frame's time below.
      ready_ = true;
      OnReady.Raise();
    }
  }
  if (shown_) {
    shown_for_ += realSeconds;
    shown_->secondsLeft = std::max(0.0f, shown_->secondsLeft - realSeconds);
    const float closeAfter =
        shown_->kind == AdKind::Interstitial ? timing_.interstitialCloseAfter : timing_.rewardedCloseAfter;
    // With the default timing an interstitial may close after 2 seconds, with 3 of its 5 left. The
    // second test lets an advert shorter than its close delay be closed once it has run out.
    shown_->mayClose = shown_for_ >= closeAfter || shown_->secondsLeft <= 0;
  }
  // A handler may ask for another advert; its failure then waits for the next frame.
  const auto failures = std::exchange(pending_failures_, {});
  for (const PendingFailure& failure : failures) {
    if (failure.kind == AdKind::Interstitial) {
      OnInterstitialFailed.Raise(failure.scripted ? AdError{kScriptedError, "the interstitial failed to show"}
                                                  : AdError{kNotReadyError, "no interstitial ready"});
    } else if (rewarded_handler_) {
      // Called through a copy, because the handler may install another one and would otherwise be
      // destroyed while running.
      auto handler = rewarded_handler_;
      handler(RewardedResult::Failed);
    }
  }
}

bool LocalAdLayer::Close() {
  const bool closes = shown_ && shown_->mayClose;
  OnPlayerClose.Raise(closes);
  if (!closes) return false;
  // A 15 second rewarded advert closed after 3 seconds has 12 left and is Skipped; at 0 it is
  // Finished. For an interstitial both outcomes end in the same dismissal.
  Finish(shown_->secondsLeft <= 0 ? RewardedResult::Finished : RewardedResult::Skipped);
  return true;
}

bool LocalAdLayer::EndShown(RewardedResult outcome) {
  if (!shown_) return false;
  Finish(outcome);
  return true;
}

void LocalAdLayer::Finish(RewardedResult outcome) {
  // Saved first because the reset destroys it. The reset comes before the notifications so that a
  // handler can open the next advert straight away.
  const AdKind kind = shown_->kind;
  shown_.reset();
  if (kind == AdKind::Interstitial) {
    OnInterstitialClosed.Raise();
    // After the closed notification comes either a failure or a dismissal, not both.
    if (outcome == RewardedResult::Failed) {
      OnInterstitialFailed.Raise(AdError{kScriptedError, "the interstitial broke while showing"});
    } else {
      OnInterstitialDismissed.Raise();
    }
    return;
  }
  // Both base classes declare OnRewardedClosed, so each call must name its base.
  AdMediationService::OnRewardedClosed.Raise();
  AdLayer::OnRewardedClosed.Raise();
  if (rewarded_handler_) {
    auto handler = rewarded_handler_;
    handler(outcome);
  }
}

}  // namespace parklot
