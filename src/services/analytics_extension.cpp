/*
 * Turns game events into reports for services that are looked up on the host at each call. Named
 * events go through SendAnalyticsEvent, which adds the level number, while level starts and
 * completions use the analytics service's own calls and are repeated to the social service. Two
 * lists of levels add extra events: listOfLevelNumbersFb when a level starts, kAttributionLevels
 * when one is completed. Nothing is kept between calls, and callers get no sign of a report that
 * was skipped.
 */
#include "services/analytics_extension.h"

#include "platform/build_settings.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/saturating.h"
#include "platform/services/analytics.h"
#include "platform/services/attribution.h"
#include "platform/services/social_analytics.h"
#include "state/game_manager.h"

#include <algorithm>

namespace parklot {
namespace {

// CurrentOrNull lets a report made while there is no host end as a null service, which the callers
// skip.
template <typename T>
T* Service() {
  Host* host = Host::CurrentOrNull();
  return host ? host->Find<T>() : nullptr;
}

// A PlayedLevel of 4 is reported as 5; the saturating add keeps the largest int from overflowing.
int ReportedLevel() { return SaturatingAdd(GameManager::PlayedLevel(), 1); }

void SendAnalyticsEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {}) {
  if (auto* analytics = Service<AnalyticsService>()) analytics->SendEvent(name, ReportedLevel(), parameters);
}

}  // namespace

const std::vector<int> AnalyticsExtension::listOfLevelNumbersFb{5, 10, 15, 20, 30, 40, 50,
                                                                60, 70, 80, 90, 100, 120, 150};

void AnalyticsExtension::LogVIPUsed(int material_id) { SendAnalyticsEvent("vip_used", {{"material_id", material_id}}); }

void AnalyticsExtension::LogRVWatched(const std::string& source) {
  // A source of "coins" sends "rw_coins" and then "rewarded_watched" with the source as a
  // parameter.
  SendAnalyticsEvent("rw_" + source);
  SendAnalyticsEvent("rewarded_watched", {{"source", source}});
}

void AnalyticsExtension::LogLevelCompleted(int level) {
  // Attribution and analytics come before the social check, whose early return would otherwise
  // drop them too.
  LogLevelTresholds(level);
  if (auto* analytics = Service<AnalyticsService>()) analytics->ReportLevelCompleted(level);
  auto* social = Service<SocialAnalyticsService>();
  if (!social || !social->IsInitialized()) return;
  social->LogEvent("Level Completed", std::nullopt, {{"Level", level}});
}

void AnalyticsExtension::LogLevelStarted(int level) {
  if (auto* analytics = Service<AnalyticsService>()) analytics->ReportLevelStarted(level);
  auto* social = Service<SocialAnalyticsService>();
  if (!social || !social->IsInitialized()) return;
  social->LogEvent("Level Started", std::nullopt, {{"Level", level}});
  // Reached only with an initialized social service. Starting level 5 sends "Level Started" and
  // then "Level 5"; level 6 sends just the first.
  SendLevelEventForFacebookAndFirebase(level);
}

void AnalyticsExtension::LogRWImpression(const std::string& source) {
  SendAnalyticsEvent("rw_ad_impression", {{"source", source}});
}

void AnalyticsExtension::LogCustomEvent(const std::string& eventName) { SendAnalyticsEvent(eventName); }

void AnalyticsExtension::LogTimeSpent(float time) {
  if (auto* social = Service<SocialAnalyticsService>()) social->LogEvent(fmt::format("{}", time), std::nullopt, {});
}

void AnalyticsExtension::SendLevelEventForFacebookAndFirebase(int level) {
  const auto& milestones = listOfLevelNumbersFb;
  if (std::find(milestones.begin(), milestones.end(), level) == milestones.end()) return;
  if (auto* social = Service<SocialAnalyticsService>()) social->LogEvent(fmt::format("Level {}", level), std::nullopt, {});
}

void AnalyticsExtension::LogLevelTresholds(int level) {
  if (std::find(BuildSettings::kAttributionLevels.begin(), BuildSettings::kAttributionLevels.end(), level) ==
      BuildSettings::kAttributionLevels.end()) {
    return;
  }
  const auto* settings = Service<BuildSettings>();
  if (!settings) {
    log::Error("AnalyticsExtension: no build settings on the host, so the attribution event of level {} is not sent",
               level);
    return;
  }
  // Only levels in kAttributionLevels get this far, and the dereference counts on each of them
  // having a token.
  LogToAdjust(*settings->AttributionTokenFor(level));
}

void AnalyticsExtension::LogToAdjust(const std::string& code) {
  log::Report("Adjust logging:{}", code);
  if (auto* attribution = Service<AttributionService>()) attribution->TrackEvent(code);
}

}  // namespace parklot
