#pragma once
// Log with two levels. Safe to call from any thread.
//
// The terminal shows by default only what a player may need to know: error lines that are
// not reports. Reports are error-level lines the analytics services expect in the log (a
// threshold reached, say); they are kept like every line but echoed only when verbose.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace parklot {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
  bool report = false;
};

enum class LogEcho { Off, Player, Everything };

namespace log {

void Write(LogLevel level, std::string_view text, bool report = false);

template <typename... A>
void Info(fmt::format_string<A...> f, A&&... args) {
  Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}

template <typename... A>
void Error(fmt::format_string<A...> f, A&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
}

template <typename... A>
void Report(fmt::format_string<A...> f, A&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...), true);
}

// Which lines go to standard error; Player unless told otherwise.
void SetEcho(LogEcho echo);
// Off (tests keep their output quiet) or Player.
void SetEcho(bool echo);

// Every line written since the last call; tests use it to check what was logged.
std::vector<LogLine> TakeLines();

}  // namespace log
}  // namespace parklot
