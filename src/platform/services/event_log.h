#pragma once
// Where the local stand-ins of the analytics, social analytics, attribution and measurement
// services put their events: one JSON Lines record per event appended to a file in the save
// folder, and the same records kept in memory for tests.
//
// The game only ever appends and never reads the records back, so whatever is on disk
// cannot affect it; it looks at the file's last byte only, so that a line someone else left
// unterminated does not swallow the next record. A file that cannot be written (full disk, no permission, a folder in the way)
// drops the event with one error line per failure episode and never stops the game.
//
// A record: {"service": ..., "event": ..., "level": n (when there is one),
//            "value_to_sum": x (when given), "parameters": {name: value, ... in order}}

#include "platform/services/analytics.h"

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace parklot {

struct EventRecord {
  std::string service;
  std::string event;
  std::optional<int> level;
  std::optional<double> valueToSum;
  std::vector<AnalyticsParameter> parameters;
};

class EventLog {
 public:
  // The newest records kept in memory.
  static constexpr std::size_t kKeptRecords = 4096;

  // An empty path keeps the records in memory only.
  explicit EventLog(std::filesystem::path file);

  // Safe from any thread.
  void Append(EventRecord record);
  std::vector<EventRecord> records() const;

  const std::filesystem::path& file() const { return file_; }

  // The record as one line of JSON, without the line end.
  static std::string ToJsonLine(const EventRecord& record);

 private:
  void Write(const EventRecord& record);

  mutable std::mutex mutex_;
  std::filesystem::path file_;
  std::vector<EventRecord> records_;
  bool failing_ = false;
};

// The event log's place in a save folder.
std::filesystem::path EventLogIn(const std::filesystem::path& saveFolder);

}  // namespace parklot
