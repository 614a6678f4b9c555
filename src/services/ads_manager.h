#pragma once
// The game's only entry to the ad layer. Starts it once per run of the app, shows the
// banner once it is ready, shows an interstitial only when the tuning, the ad layer and the
// pacing clock all allow it, runs rewarded adverts with a callback that tells whether the
// reward is earned, and freezes the game (time scale 0, global audio pause) while an advert
// covers the screen.

#include "platform/object.h"
#include "platform/services/ads.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace parklot {

class AdsManager : public Component {
 public:
  static inline AdsManager* instance = nullptr;
  // The ad layer has reported ready once in this run of the app.
  static inline bool Initialized = false;

  // The callback of the latest rewarded request; replaced by every request, never cleared.
  std::function<void(bool)> shouldReward;

  // Whether the pause since the last interstitial (or watched rewarded advert) is over.
  static bool isInterstitialAvailable();

  // Shows one only when enabled, ready and paced; the caller cannot tell whether it did.
  void ShowInterstitial();
  // The callback gets true only for an advert watched to the end. With nothing to show it
  // gets false at once; after a shown advert the time scale is already 1 when it is called.
  void ShowRewarded(std::function<void(bool)> shouldReward);
  void ShowBanner();
  void HideBanner();
  // Cross-promotion has no behaviour.
  void ShowCross() {}
  void HideCross() {}

  void RewardedAdResultCallback(RewardedResult result);

  void OnInterOpened();
  void OnInterClosed();
  void OnRwOpened();
  void OnRwClosed();

 protected:
  void OnCreate() override;
  void OnDestroyed() override;

 private:
  void OnAdLayerReady();
  void OnInterstitialDismissed();
  void OnInterstitialFailed(const AdError& error);
  void OnRewardedAdClosed();
  void Freeze();
  void Unfreeze();
  void RestartPacing();

  std::string _appKey;
  std::vector<std::string> _bannerAdUnits;
  std::vector<std::string> _interstitialAdUnits;
  std::vector<std::string> _rewardedVideoAdUnits;
  std::vector<std::string> _rewardedRichMediaAdUnits;

  // The rewarded-result slot outlives this manager; the handler checks this token first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace parklot
