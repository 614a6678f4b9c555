#pragma once
// A headless host with the local stand-ins of the outside services and the shipped build
// settings, for the tests of sound, settings, adverts, analytics and the review prompt.

#include "platform/build_settings.h"
#include "platform/fixture.h"
#include "platform/services/event_sinks.h"
#include "platform/services/local_ad_layer.h"
#include "platform/services/local_review.h"
#include "platform/services/recording_audio.h"
#include "platform/services/recording_haptics.h"
#include "state/remote_variables.h"

#include <gtest/gtest.h>

#include <memory>

namespace parklot::testing {

inline BuildSettings ShippedSettings() {
  BuildSettingsLoad load = LoadBuildSettings(ShippedBuildSettingsFile());
  EXPECT_TRUE(load.settings) << load.error;
  return load.settings.value_or(BuildSettings{});
}

class ServicesFixture : public HostFixture {
 public:
  ServicesFixture() {
    settings = ShippedSettings();
    host->Provide<BuildSettings>(std::make_shared<BuildSettings>(settings));
    audio = std::make_shared<RecordingAudio>();
    host->Provide<AudioService>(audio);
    haptics = std::make_shared<RecordingHaptics>();
    host->Provide<HapticsService>(haptics);
    ads = std::make_shared<LocalAdLayer>(
        *host, LocalAdUnits{settings.bannerAdUnit, settings.interstitialAdUnit, settings.rewardedVideoAdUnit});
    host->Provide<AdLayer>(ads);
    host->Provide<AdMediationService>(ads);
    review = std::make_shared<LocalReviewService>(host->time());
    host->Provide<ReviewService>(review);
    events = ProvideEventSinks(*host);
    // As in every area scene. Tests then tune RemoteVariables' statics directly.
    scene().CreateObject("RemoteVariables").AddComponent<RemoteVariables>();
  }

  Preferences& store() { return host->preferences(); }

  BuildSettings settings;
  std::shared_ptr<RecordingAudio> audio;
  std::shared_ptr<RecordingHaptics> haptics;
  std::shared_ptr<LocalAdLayer> ads;
  std::shared_ptr<LocalReviewService> review;
  EventSinks events;
};

}  // namespace parklot::testing
