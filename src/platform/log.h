#pragma once
// Log with two levels. Safe to call from any thread.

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
};

namespace log {

void Write(LogLevel level, std::string_view text);

template <typename... A>
void Info(fmt::format_string<A...> f, A&&... args) {
  Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}

template <typename... A>
void Error(fmt::format_string<A...> f, A&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
}

// Lines go to standard error unless this is off (tests keep their output quiet).
void SetEcho(bool echo);

// Every line written since the last call; tests use it to check what was logged.
std::vector<LogLine> TakeLines();

}  // namespace log
}  // namespace parklot
