#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace parklot::log {
namespace {

std::mutex mutex;
std::vector<LogLine> lines;
bool echo = true;
constexpr std::size_t kKeptLines = 4096;

}  // namespace

void Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex);
  if (echo) {
    std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Error ? "error" : "info",
                 static_cast<int>(text.size()), text.data());
  }
  if (lines.size() >= kKeptLines) lines.erase(lines.begin());
  lines.push_back({level, std::string(text)});
}

void SetEcho(bool on) {
  std::lock_guard lock(mutex);
  echo = on;
}

std::vector<LogLine> TakeLines() {
  std::lock_guard lock(mutex);
  std::vector<LogLine> out;
  out.swap(lines);
  return out;
}

}  // namespace parklot::log
