/*
 * Sets up measurement and passes on advert revenue. The first controller takes Instance, survives
 * scene changes, asks the measurement service to check its dependencies and subscribes to the
 * mediation service's impressions. Each impression with a revenue is then turned into one
 * parameter list and logged under two event names. The measurement service is looked up again for
 * every impression, so nothing is sent while it is absent.
 */
#include "services/controller_firebase.h"

#include "platform/build_settings.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/services/measurement.h"

namespace parklot {
namespace {

RunStaticReset reset_([] { ControllerFirebase::Instance = nullptr; });

}  // namespace

void ControllerFirebase::OnCreate() {
  if (Instance && Instance != this) {
    // Returning before the subscription below keeps a duplicate from forwarding the same
    // impressions a second time.
    gameObject().SetActive(false);
    scene().Destroy(gameObject());
    return;
  }
  Instance = this;
  gameObject().KeepAcrossScenes();

  if (const auto* settings = host().Find<BuildSettings>()) {
    adPlatform_ = settings->mediationPlatform;
  } else {
    log::Error("ControllerFirebase: no build settings on the host, so impressions go out without an ad platform");
  }

  if (auto* measurement = host().Find<MeasurementService>()) {
    // May answer on another thread: touch only the service (whose calls are thread-safe) and the log.
    measurement->CheckAndFixDependencies([measurement](DependencyStatus status) {
      // Collection is switched on whatever the check found; only the default app depends on the
      // status.
      measurement->SetAnalyticsCollectionEnabled(true);
      if (status == DependencyStatus::Available) {
        measurement->StartDefaultApp();
      } else {
        log::Error("Could not resolve all Firebase dependencies: {}", DependencyStatusName(status));
      }
    });
  }

  if (auto* mediation = host().Find<AdMediationService>()) {
    Listen(mediation->OnImpressionTracked, [this](const ImpressionData& data) { OnImpressionTrackedEvent(data); });
  }
}

void ControllerFirebase::OnDestroyed() {
  // A duplicate being destroyed is not Instance, so the pointer to the kept controller stays.
  if (Instance == this) Instance = nullptr;
}

void ControllerFirebase::OnImpressionTrackedEvent(const ImpressionData& impressionData) {
  // An impression without a revenue is dropped here, which is what allows the dereference below. A
  // revenue of 0 is still sent.
  if (!impressionData.revenue) return;
  auto* measurement = host().Find<MeasurementService>();
  if (!measurement) return;
  const std::vector<MeasurementParameter> parameters{
      {"ad_platform", adPlatform_},
      {"ad_source", impressionData.adNetwork},
      {"ad_unit_name", impressionData.adUnit},
      {"ad_format", impressionData.instanceName},
      {"value", *impressionData.revenue},
      {"currency", std::string("USD")},
      {"precision", impressionData.precision},
  };
  measurement->LogEvent("ad_impression", parameters);
  measurement->LogEvent("custom_ad_impression", parameters);
}

}  // namespace parklot
