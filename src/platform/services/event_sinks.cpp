/*
 * Turns each service call into one EventRecord and appends it to the log shared by the four sinks,
 * whose lock puts events from different threads in one order. Level and value stay empty where the
 * service has none. The dependency check is the one asynchronous part: its callback runs on a
 * worker thread, which the sink holds until JoinAnswers or the destructor joins it.
 */
#include "platform/services/event_sinks.h"

#include "platform/host.h"

#include <chrono>

namespace parklot {
namespace {

constexpr auto kAnswerDelay = std::chrono::milliseconds(20);

}  // namespace

void AnalyticsEventSink::ReportLevelStarted(int level) {
  log_->Append({"analytics", "level_started", level, std::nullopt, {}});
}

void AnalyticsEventSink::ReportLevelCompleted(int level) {
  log_->Append({"analytics", "level_completed", level, std::nullopt, {}});
}

void AnalyticsEventSink::SendEvent(const std::string& name, int level,
                                   const std::vector<AnalyticsParameter>& parameters) {
  log_->Append({"analytics", name, level, std::nullopt, parameters});
}

void SocialAnalyticsEventSink::LogEvent(const std::string& name, std::optional<double> valueToSum,
                                        const std::vector<AnalyticsParameter>& parameters) {
  log_->Append({"social", name, std::nullopt, valueToSum, parameters});
}

void AttributionEventSink::TrackEvent(const std::string& token) {
  // The token takes the place of the event name, since the call carries nothing else.
  log_->Append({"attribution", token, std::nullopt, std::nullopt, {}});
}

// The workers read this object's status, so they must end before its members do.
MeasurementEventSink::~MeasurementEventSink() { JoinAnswers(); }

void MeasurementEventSink::CheckAndFixDependencies(std::function<void(DependencyStatus)> answer) {
  std::lock_guard lock(threads_mutex_);
  answers_.emplace_back([this, answer = std::move(answer)] {
    std::this_thread::sleep_for(kAnswerDelay);
    // Read after the delay, so a SetDependencyStatus call within those 20 ms still changes this
    // answer.
    if (answer) answer(status_.load());
  });
}

void MeasurementEventSink::JoinAnswers() {
  std::vector<std::thread> threads;
  {
    // Swapped out under the lock but joined outside it, so an answer that asks for another check
    // can take the lock instead of deadlocking. An answer must not call JoinAnswers itself,
    // because a thread cannot join itself.
    std::lock_guard lock(threads_mutex_);
    threads.swap(answers_);
  }
  for (auto& t : threads) t.join();
}

void MeasurementEventSink::LogEvent(const std::string& name, const std::vector<MeasurementParameter>& parameters) {
  EventRecord record{"measurement", name, std::nullopt, std::nullopt, {}};
  for (const auto& p : parameters) {
    // Unpacks each value and rebuilds it as an AnalyticsValue, keeping the parameters' order.
    std::visit([&](const auto& v) { record.parameters.push_back({p.name, v}); }, p.value);
  }
  log_->Append(std::move(record));
}

EventSinks ProvideEventSinks(Host& host) {
  EventSinks sinks;
  // The empty folder needs its own case: EventLogIn would turn it into a relative path and write
  // to the working directory.
  sinks.log = std::make_shared<EventLog>(host.saveFolder().empty() ? std::filesystem::path{}
                                                                   : EventLogIn(host.saveFolder()));
  sinks.analytics = std::make_shared<AnalyticsEventSink>(sinks.log);
  sinks.social = std::make_shared<SocialAnalyticsEventSink>(sinks.log);
  sinks.attribution = std::make_shared<AttributionEventSink>(sinks.log);
  sinks.measurement = std::make_shared<MeasurementEventSink>(sinks.log);
  host.Provide<AnalyticsService>(sinks.analytics);
  host.Provide<SocialAnalyticsService>(sinks.social);
  host.Provide<AttributionService>(sinks.attribution);
  host.Provide<MeasurementService>(sinks.measurement);
  return sinks;
}

}  // namespace parklot
