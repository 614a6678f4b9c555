#pragma once
// The social analytics client, as the game calls it.

#include "platform/services/analytics.h"

#include <optional>
#include <string>
#include <vector>

namespace parklot {

class SocialAnalyticsService {
 public:
  virtual ~SocialAnalyticsService() = default;

  virtual bool IsInitialized() const = 0;
  // An event with an optional value to sum and named parameters in the order given.
  virtual void LogEvent(const std::string& name, std::optional<double> valueToSum,
                        const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace parklot
