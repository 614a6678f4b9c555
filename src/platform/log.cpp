/*
 * Keeps log lines in memory and echoes some to standard error, with one mutex guarding both the
 * list and the echo setting.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace parklot::log {
namespace {

std::mutex mutex;
std::vector<LogLine> lines;
LogEcho echo = LogEcho::Player;

bool Echoed(LogLevel level, bool report) {
  switch (echo) {
    case LogEcho::Off: return false;
    case LogEcho::Player: return level == LogLevel::Error && !report;
    case LogEcho::Everything: return true;
  }
  return true;
}
constexpr std::size_t kKeptLines = 4096;

}  // namespace

void Write(LogLevel level, std::string_view text, bool report) {
  std::lock_guard lock(mutex);
  if (Echoed(level, report)) {
    // The precision is passed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Error ? "error" : "info",
                 static_cast<int>(text.size()), text.data());
  }
  // At 4096 kept lines the oldest is dropped, so without TakeLines the earliest lines go first.
  if (lines.size() >= kKeptLines) lines.erase(lines.begin());
  lines.push_back({level, std::string(text), report});
}

void SetEcho(LogEcho to) {
  std::lock_guard lock(mutex);
  echo = to;
}

void SetEcho(bool on) { SetEcho(on ? LogEcho::Player : LogEcho::Off); }

std::vector<LogLine> TakeLines() {
  std::lock_guard lock(mutex);
  std::vector<LogLine> out;
  out.swap(lines);
  return out;
}

}  // namespace parklot::log
