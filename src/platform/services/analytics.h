#pragma once
// The publisher's analytics client, as the game calls it.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace parklot {

using AnalyticsValue = std::variant<int, double, std::string>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;

  virtual void ReportLevelStarted(int level) = 0;
  virtual void ReportLevelCompleted(int level) = 0;
  // A named event with the player's level number and parameters in the order given.
  virtual void SendEvent(const std::string& name, int level, const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace parklot
