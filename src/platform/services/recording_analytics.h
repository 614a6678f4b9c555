#pragma once
// An analytics service that only remembers what it was told, in order; tests read `calls`.

#include "platform/services/analytics.h"

#include <string>
#include <vector>

namespace parklot {

class RecordingAnalytics : public AnalyticsService {
 public:
  enum class Kind { LevelStarted, LevelCompleted, Event };

  struct Call {
    Kind kind;
    std::string name;  // the event's name; empty for the level reports
    int level;
    std::vector<AnalyticsParameter> parameters;
  };

  void ReportLevelStarted(int level) override { calls.push_back({Kind::LevelStarted, {}, level, {}}); }
  void ReportLevelCompleted(int level) override { calls.push_back({Kind::LevelCompleted, {}, level, {}}); }
  void SendEvent(const std::string& name, int level, const std::vector<AnalyticsParameter>& parameters) override {
    calls.push_back({Kind::Event, name, level, parameters});
  }

  std::vector<Call> calls;
};

}  // namespace parklot
