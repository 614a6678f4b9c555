#pragma once
// The local stand-in for the ad layer and the mediation service below it. Adverts are
// full-screen cards that the front end draws from shown(): a countdown, and a close button
// once mayClose. Nothing is fetched from anywhere.
//
// The layer becomes ready a moment (readySeconds of real time) after Start. A shown advert
// raises its "opened" notifications and an impression at once; closing it raises the
// "closed" notifications first and the rewarded result last, so a result handler has the
// final word on the game's state. A show request that cannot be served reports its failure
// in the next frame, as a real client answers later.
//
// Tests script it: readiness of each kind, a failure of the next show, the revenue of the
// next impressions, and the way the shown advert ends (EndShown).
//
// It ticks itself through a small component kept across scenes, made at Start; so make the
// layer with std::make_shared.

#include "platform/notification.h"
#include "platform/services/ads.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

class Host;

enum class AdKind { Interstitial, Rewarded };

// What the front end draws while an advert covers the screen.
struct ShownAdvert {
  AdKind kind = AdKind::Interstitial;
  float secondsLeft = 0;  // 0 once the advert has run to its end
  bool mayClose = false;
};

struct LocalAdUnits {
  std::string banner;
  std::string interstitial;
  std::string rewardedVideo;
};

class LocalAdLayer final : public AdLayer,
                           public AdMediationService,
                           public std::enable_shared_from_this<LocalAdLayer> {
 public:
  struct Timing {
    float readySeconds = 1;
    float interstitialSeconds = 5;
    float interstitialCloseAfter = 2;
    float rewardedSeconds = 15;
    float rewardedCloseAfter = 3;
  };

  static constexpr int kNotReadyError = 1;
  static constexpr int kScriptedError = 2;

  LocalAdLayer(Host& host, LocalAdUnits units);
  LocalAdLayer(Host& host, LocalAdUnits units, Timing timing);

  void Start(const std::string& appKey) override;
  bool IsInterstitialReady() const override;
  void ShowInterstitial() override;
  bool IsRewardedAvailable() const override;
  void ShowRewarded() override;
  void SetRewardedResultHandler(std::function<void(RewardedResult)> handler) override;
  void LoadBanner() override;
  void HideBanner() override;

  // Advances countdowns and delivers what is due; called once a frame with real time.
  void Tick(float realSeconds);

  // The player's close button. Refused (false) while the advert may not be closed yet. A
  // rewarded advert closed before its end counts as skipped.
  bool Close();
  // Raised as the player's close reaches the layer, before it acts, with whether it closes:
  // the press comes from outside the game, so a recording of the run must keep it.
  Notification<bool> OnPlayerClose;

  // For the front end.
  const std::optional<ShownAdvert>& shown() const { return shown_; }
  bool bannerShown() const { return banner_shown_; }
  bool ready() const { return ready_; }

  // For tests.
  void SetInterstitialReady(bool ready) { interstitial_stocked_ = ready; }
  void SetRewardedReady(bool ready) { rewarded_stocked_ = ready; }
  void FailNextShow() { fail_next_show_ = true; }
  // Revenue of the impressions from now on; nothing for impressions without a value.
  void SetImpressionRevenue(std::optional<double> revenue) { revenue_ = revenue; }
  // Ends the shown advert now: Finished as if watched to the end and closed, Skipped as if
  // closed early, Failed as if it broke while showing. Returns false when nothing is shown.
  bool EndShown(RewardedResult outcome);

  const std::vector<std::string>& startKeys() const { return start_keys_; }
  int bannerLoads() const { return banner_loads_; }

 private:
  void Open(AdKind kind);
  void Finish(RewardedResult outcome);
  void MakeDriver();

  Host& host_;
  LocalAdUnits units_;
  Timing timing_;
  std::vector<std::string> start_keys_;
  bool starting_ = false;
  bool ready_ = false;
  float until_ready_ = 0;
  bool interstitial_stocked_ = true;
  bool rewarded_stocked_ = true;
  bool fail_next_show_ = false;
  std::optional<double> revenue_ = 0.01;
  std::optional<ShownAdvert> shown_;
  float shown_for_ = 0;
  bool banner_shown_ = false;
  int banner_loads_ = 0;
  std::function<void(RewardedResult)> rewarded_handler_;
  // Failures answered in the next frame; scripted ones were ready but told to fail.
  struct PendingFailure {
    AdKind kind;
    bool scripted;
  };
  std::vector<PendingFailure> pending_failures_;
};

}  // namespace parklot
