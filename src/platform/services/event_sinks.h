#pragma once
// The local stand-ins of the analytics, social analytics, attribution and measurement
// services: each turns what the game hands it into records of one shared event log, so the
// log holds every service's events in the order the game sent them.
//
// Services names in the records: "analytics", "social", "attribution", "measurement". The
// analytics level reports are the events "level_started" and "level_completed".

#include "platform/services/analytics.h"
#include "platform/services/attribution.h"
#include "platform/services/event_log.h"
#include "platform/services/measurement.h"
#include "platform/services/social_analytics.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace parklot {

class Host;

class AnalyticsEventSink final : public AnalyticsService {
 public:
  explicit AnalyticsEventSink(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}

  void ReportLevelStarted(int level) override;
  void ReportLevelCompleted(int level) override;
  void SendEvent(const std::string& name, int level, const std::vector<AnalyticsParameter>& parameters) override;

 private:
  std::shared_ptr<EventLog> log_;
};

class SocialAnalyticsEventSink final : public SocialAnalyticsService {
 public:
  explicit SocialAnalyticsEventSink(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}

  bool IsInitialized() const override { return initialized_; }
  void LogEvent(const std::string& name, std::optional<double> valueToSum,
                const std::vector<AnalyticsParameter>& parameters) override;

  // Tests play a client that has not finished its own start.
  void SetInitialized(bool initialized) { initialized_ = initialized; }

 private:
  std::shared_ptr<EventLog> log_;
  bool initialized_ = true;
};

class AttributionEventSink final : public AttributionService {
 public:
  explicit AttributionEventSink(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}

  void TrackEvent(const std::string& token) override;

 private:
  std::shared_ptr<EventLog> log_;
};

// Answers the dependency check on a thread of its own after a short delay, as a real client
// may; the answer it gives is scriptable.
class MeasurementEventSink final : public MeasurementService {
 public:
  explicit MeasurementEventSink(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
  ~MeasurementEventSink() override;

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> answer) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collection_enabled_ = enabled; }
  void StartDefaultApp() override { started_ = true; }
  void LogEvent(const std::string& name, const std::vector<MeasurementParameter>& parameters) override;

  void SetDependencyStatus(DependencyStatus status) { status_ = status; }
  // Waits until every dependency answer has been given.
  void JoinAnswers();

  bool collectionEnabled() const { return collection_enabled_; }
  bool started() const { return started_; }

 private:
  std::shared_ptr<EventLog> log_;
  std::atomic<DependencyStatus> status_{DependencyStatus::Available};
  std::atomic<bool> collection_enabled_{false};
  std::atomic<bool> started_{false};
  std::mutex threads_mutex_;
  std::vector<std::thread> answers_;
};

struct EventSinks {
  std::shared_ptr<EventLog> log;
  std::shared_ptr<AnalyticsEventSink> analytics;
  std::shared_ptr<SocialAnalyticsEventSink> social;
  std::shared_ptr<AttributionEventSink> attribution;
  std::shared_ptr<MeasurementEventSink> measurement;
};

// Makes the four sinks on one log in the host's save folder (in memory only when the host
// has none) and provides them to the host.
EventSinks ProvideEventSinks(Host& host);

}  // namespace parklot
