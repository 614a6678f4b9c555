#pragma once
// Recorded events as their log lines, so a whole sequence compares in one expectation.

#include "platform/services/event_log.h"

#include <string>
#include <vector>

namespace parklot::testing {

inline std::vector<std::string> EventLines(const EventLog& log) {
  std::vector<std::string> lines;
  for (const auto& record : log.records()) lines.push_back(EventLog::ToJsonLine(record));
  return lines;
}

}  // namespace parklot::testing
