#pragma once
// How flags and times are kept in the preferences store, shared by every owner of such a key.
//
// Flags are ints: 1 is true, anything else (absent included) is false.
// Times are clock ticks as plain decimal text, so they run on with the wall clock while the
// app is closed.

#include "platform/clock.h"
#include "platform/preferences.h"

#include <optional>
#include <string>
#include <string_view>

namespace parklot {

bool ReadStoredFlag(const Preferences& preferences, std::string_view key);
void WriteStoredFlag(Preferences& preferences, std::string_view key, bool value);

// The decimal text of a tick count, digits only (a leading '-' for negative counts).
std::string FormatTicks(ClockTicks ticks);

// The tick count of a decimal integer text; nothing for any other text (empty, spaces,
// signs other than a leading '-', separators, or out of the 64-bit range).
std::optional<ClockTicks> ParseTicks(std::string_view text);

// An absent key reads as "0"; a text that is not a decimal integer also reads as 0.
ClockTicks ReadStoredTicks(const Preferences& preferences, std::string_view key);
void WriteStoredTicks(Preferences& preferences, std::string_view key, ClockTicks ticks);

// Seconds from a stored time to now on the host's wall clock; negative when the clock was
// set back before the stored time.
double SecondsSinceStored(const Preferences& preferences, const WallClock& clock, std::string_view key);

}  // namespace parklot
