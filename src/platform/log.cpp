/*
 * Prints log lines to standard error as the echo setting allows, and keeps every line in memory
 * until it is taken or pushed out. One mutex guards the lines and the setting; an atomic flag lets
 * an empty take skip it.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace parklot::log {
namespace {

std::mutex mutex;
std::vector<LogLine> lines;
// Whether `lines` holds any, for a take without the lock: the simulator takes every frame, and
// nearly every frame has nothing to take.
std::atomic<bool> any_lines{false};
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
    std::fprintf(stderr, "[%s] %.*s\n", level == LogLevel::Error ? "error" : "info",
                 static_cast<int>(text.size()), text.data());
  }
  // At 4096 kept lines the oldest goes first, so the store stays bounded when nobody takes them.
  if (lines.size() >= kKeptLines) lines.erase(lines.begin());
  lines.push_back({level, std::string(text), report});
  any_lines.store(true, std::memory_order_release);
}

void SetEcho(LogEcho to) {
  std::lock_guard lock(mutex);
  echo = to;
}

void SetEcho(bool on) { SetEcho(on ? LogEcho::Player : LogEcho::Off); }

std::vector<LogLine> TakeLines() {
  if (!any_lines.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(mutex);
  std::vector<LogLine> out;
  out.swap(lines);
  // Relaxed is enough here: writers raise the flag under the same lock, so none falls between swap
  // and store.
  any_lines.store(false, std::memory_order_relaxed);
  return out;
}

}  // namespace parklot::log
