#pragma once
// What the player has done over all time, for the stats screen: money earned, cars parked and
// lost per area, adverts watched, time played, and the money of each of the last sixty minutes
// of play. Kept in the store, so it survives restarts, and carried over the start-over after
// the last area.

#include "platform/preferences.h"

#include <array>
#include <string>
#include <vector>

namespace parklot::play_stats {

inline constexpr int kAreas = 6;
inline constexpr int kMinutesKept = 60;

void NoteEarned(Preferences& store, int area, float amount);
void NoteParked(Preferences& store, int area);
void NoteLost(Preferences& store, int area);
void NoteAdvert(Preferences& store);
// Seconds of play; a minute full of it closes that minute's money in the plot.
void NotePlayTime(Preferences& store, double seconds);

struct AreaStats {
  float earned = 0;
  int parked = 0;
  int lost = 0;
};

struct Stats {
  std::array<AreaStats, kAreas> areas{};
  AreaStats total;
  int adverts = 0;
  double playSeconds = 0;
  std::vector<float> perMinute;  // oldest first, at most kMinutesKept
};

Stats Read(const Preferences& store);

// Every stats key with its value, to be written back after the store is erased.
struct Saved {
  struct Entry {
    std::string key;
    int kind;  // 0 int, 1 float, 2 text
    int asInt;
    float asFloat;
    std::string asText;
  };
  std::vector<Entry> entries;
};
Saved Save(const Preferences& store);
void Restore(Preferences& store, const Saved& saved);

}  // namespace parklot::play_stats
