#pragma once
// The measurement client, as the game calls it.

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace parklot {

// The answer of the dependency check: everything is there, or what is not.
enum class DependencyStatus { Available, Missing, Disabled, UpdateRequired, Other };

std::string_view DependencyStatusName(DependencyStatus status);

using MeasurementValue = std::variant<std::string, double>;

struct MeasurementParameter {
  std::string name;
  MeasurementValue value;
};

class MeasurementService {
 public:
  virtual ~MeasurementService() = default;

  // Checks and fixes what the service needs, then answers once, possibly on another thread:
  // the answer may call only the two operations below and the log.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> answer) = 0;
  // Safe from any thread.
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  // Obtains the default application object, which starts the service. Safe from any thread.
  virtual void StartDefaultApp() = 0;

  // Main thread; events handed over before the service has started are kept all the same.
  virtual void LogEvent(const std::string& name, const std::vector<MeasurementParameter>& parameters) = 0;
};

}  // namespace parklot
