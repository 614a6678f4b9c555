/*
 * Turns flags and clock ticks into stored ints and decimal text and back. Reading ticks goes
 * through ParseTicks, and SecondsSinceStored builds on that to measure elapsed time.
 */
#include "state/stored_values.h"

#include <charconv>
#include <cstddef>
#include <string_view>

namespace parklot {

bool ReadStoredFlag(const Preferences& preferences, std::string_view key) { return preferences.GetInt(key, 0) == 1; }

void WriteStoredFlag(Preferences& preferences, std::string_view key, bool value) {
  preferences.SetInt(key, value ? 1 : 0);
}

std::string FormatTicks(ClockTicks ticks) { return std::to_string(ticks); }

std::optional<ClockTicks> ParseTicks(std::string_view text) {
  ClockTicks value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value, 10);
  // The whole text must be used up: "12a" parses as 12 but stops at the letter, so it is refused.
  if (error != std::errc{} || last != end) return std::nullopt;
  return value;
}

ClockTicks ReadStoredTicks(const Preferences& preferences, std::string_view key) {
  return ParseTicks(preferences.GetString(key, "0")).value_or(0);
}

void WriteStoredTicks(Preferences& preferences, std::string_view key, ClockTicks ticks) {
  // The text FormatTicks gives, made without a string: the play time is stamped every few seconds.
  char text[24];
  // to_chars writes no terminating zero, so the length has to come from the end pointer.
  const char* end = std::to_chars(text, text + sizeof text, ticks).ptr;  // 20 characters at most
  preferences.SetString(key, std::string_view(text, static_cast<std::size_t>(end - text)));
}

double SecondsSinceStored(const Preferences& preferences, const WallClock& clock, std::string_view key) {
  // An absent or unreadable time counts as tick 0, which makes the elapsed time the clock's entire
  // reading.
  return TicksToSeconds(clock.NowTicks()) - TicksToSeconds(ReadStoredTicks(preferences, key));
}

}  // namespace parklot
