#pragma once
// The ad layer (the publisher's advertising client) and the ad mediation service below it,
// as the game calls them. Both deliver their notifications and results on the main thread.

#include "platform/notification.h"

#include <functional>
#include <optional>
#include <string>

namespace parklot {

// How a rewarded advert ended: watched to the end, closed early, or broken.
enum class RewardedResult { Finished, Skipped, Failed };

struct AdError {
  int code = 0;
  std::string message;
};

// One advert shown, as the mediation service reports it; revenue in US dollars when known.
struct ImpressionData {
  std::string adNetwork;
  std::string adUnit;
  std::string instanceName;
  std::optional<double> revenue;
  std::string precision;
};

class AdLayer {
 public:
  virtual ~AdLayer() = default;

  // OnReady follows once the layer can serve adverts.
  virtual void Start(const std::string& appKey) = 0;

  virtual bool IsInterstitialReady() const = 0;
  // Ends in OnInterstitialDismissed, or in OnInterstitialFailed when it cannot be shown.
  virtual void ShowInterstitial() = 0;

  virtual bool IsRewardedAvailable() const = 0;
  // Ends in OnRewardedClosed (when it was shown) and then the rewarded-result handler.
  virtual void ShowRewarded() = 0;
  // One slot: a handler replaces the one before.
  virtual void SetRewardedResultHandler(std::function<void(RewardedResult)> handler) = 0;

  virtual void LoadBanner() = 0;
  virtual void HideBanner() = 0;

  Notification<> OnReady;
  Notification<> OnInterstitialDismissed;
  Notification<const AdError&> OnInterstitialFailed;
  Notification<> OnRewardedClosed;
};

class AdMediationService {
 public:
  virtual ~AdMediationService() = default;

  Notification<> OnInterstitialOpened;
  Notification<> OnInterstitialClosed;
  Notification<> OnRewardedOpened;
  Notification<> OnRewardedClosed;
  Notification<const ImpressionData&> OnImpressionTracked;
};

}  // namespace parklot
