#pragma once
// One operation per kind of report the game makes to the analytics, social analytics and
// attribution services. Named analytics events carry the player's level number, PlayedLevel
// + 1, read when the event is sent. A service missing from the host is skipped.

#include <string>
#include <vector>

namespace parklot {

class AnalyticsExtension {
 public:
  AnalyticsExtension() = delete;

  // The levels whose start also sends a social milestone event.
  static const std::vector<int> listOfLevelNumbersFb;

  static void LogVIPUsed(int material_id);
  // Only for a rewarded advert watched to the end.
  static void LogRVWatched(const std::string& source);
  static void LogLevelCompleted(int level);
  static void LogLevelStarted(int level);
  static void LogRWImpression(const std::string& source);
  static void LogCustomEvent(const std::string& eventName);
  static void LogTimeSpent(float time);

 private:
  static void SendLevelEventForFacebookAndFirebase(int level);
  static void LogLevelTresholds(int level);
  static void LogToAdjust(const std::string& code);
};

}  // namespace parklot
