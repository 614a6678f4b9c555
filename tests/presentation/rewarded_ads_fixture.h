#pragma once
// The ad manager on the local ad layer, ready to serve, with a recording analytics service:
// for the tests of everything that asks for a rewarded advert.

#include "platform/build_settings.h"
#include "platform/fixture.h"
#include "platform/services/local_ad_layer.h"
#include "platform/services/recording_analytics.h"
#include "services/ads_manager.h"

#include <memory>
#include <string>

namespace parklot::testing {

class RewardedAds {
 public:
  explicit RewardedAds(HostFixture& f) {
    LocalAdLayer::Timing timing;
    timing.readySeconds = 0.05f;
    layer = std::make_shared<LocalAdLayer>(*f.host, LocalAdUnits{}, timing);
    f.host->Provide<AdLayer>(layer);
    f.host->Provide<AdMediationService>(layer);
    auto settings = std::make_shared<BuildSettings>();
    settings->adAppKey = "0a1b2c3d4";
    f.host->Provide<BuildSettings>(settings);
    f.host->Provide<AnalyticsService>(analytics);
    manager = &f.scene().CreateObject("AdsManager").AddComponent<AdsManager>();
    f.Run(0.1);
  }

  bool Showing() const { return layer->shown().has_value(); }

  // How many events of this name were sent so far.
  int Events(const std::string& name) const {
    int n = 0;
    for (const auto& call : analytics->calls) n += call.name == name ? 1 : 0;
    return n;
  }

  std::shared_ptr<LocalAdLayer> layer;
  std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
  AdsManager* manager = nullptr;
};

}  // namespace parklot::testing
