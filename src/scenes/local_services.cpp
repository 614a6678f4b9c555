/*
 * Fills the host with local services, in an order where the build settings come first because the
 * ad layer is constructed from their ad units.
 */
#include "scenes/local_services.h"

#include "platform/build_settings.h"
#include "platform/services/event_sinks.h"
#include "platform/services/local_review.h"
#include "platform/services/remote_config_file.h"
#include "state/remote_variables.h"

namespace parklot {

// `settings_error` is written only when loading fails, so pass it in empty.
std::shared_ptr<LocalAdLayer> ProvideLocalServices(Host& host, std::string& settings_error) {
  LocalAdUnits units;
  BuildSettingsLoad settings = LoadBuildSettings(ShippedBuildSettingsFile());
  if (settings.settings) {
    units = {settings.settings->bannerAdUnit, settings.settings->interstitialAdUnit,
             settings.settings->rewardedVideoAdUnit};
    host.Provide<BuildSettings>(std::make_shared<BuildSettings>(*settings.settings));
  } else {
    settings_error = settings.error;
  }
  auto ads = std::make_shared<LocalAdLayer>(host, units);
  // One object serves both interfaces, so they share its state.
  host.Provide<AdLayer>(ads);
  host.Provide<AdMediationService>(ads);

  ProvideEventSinks(host);
  if (!host.saveFolder().empty()) {
    // The tuning file needs a folder to live in; without one, no RemoteConfigService is provided
    // here.
    host.Provide<RemoteConfigService>(
        std::make_shared<RemoteConfigFile>(TuningFileIn(host.saveFolder()), RemoteVariables::Keys()));
  }
  host.Provide<ReviewService>(std::make_shared<LocalReviewService>(host.time()));
  return ads;
}

}  // namespace parklot
