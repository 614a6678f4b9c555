/*
 * Keeps lifetime play figures as running totals in the preferences store, with no totals held in
 * memory. The Note functions each read a stored value, add to it and write it back. Earnings go
 * both to their area and to a minute under way, which NotePlayTime closes into a comma-separated
 * list once sixty seconds of play have gathered. Read builds the whole picture from those keys,
 * while Save and Restore carry the same keys across an erase of the store.
 */
#include "state/play_stats.h"

#include "state/preference_keys.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace parklot::play_stats {
namespace {

namespace keys = preference_keys;

constexpr std::string_view kAdverts = keys::StatsAdverts;
constexpr std::string_view kPlaySeconds = keys::StatsPlaySeconds;
constexpr std::string_view kMinutes = keys::StatsMinutes;
constexpr std::string_view kMinuteSeconds = keys::StatsMinuteSeconds;
constexpr std::string_view kMinuteMoney = keys::StatsMinuteMoney;

std::string Earned(int area) { return keys::StatsEarned(area); }
std::string Parked(int area) { return keys::StatsParked(area); }
std::string Lost(int area) { return keys::StatsLost(area); }

bool Known(int area) { return area >= 0 && area < kAreas; }

// Pieces that are not wholly a number are dropped and the rest kept: "12,x,7" gives 12 and 7, and
// an empty text gives an empty list.
void ParseMinutes(std::string_view text, std::vector<float>& out) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    float value = 0;
    const auto [last, error] = std::from_chars(text.data() + at, text.data() + end, value);
    if (error == std::errc{} && last == text.data() + end) out.push_back(value);
    at = end + 1;
  }
}

void FormatMinutes(const std::vector<float>& minutes, std::string& text) {
  text.clear();
  for (float value : minutes) {
    if (!text.empty()) text += ',';
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float, so
    // rewriting the list every minute does not wear its values down.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, error == std::errc{} ? end : buffer);
  }
}

}  // namespace

void NoteEarned(Preferences& store, int area, float amount) {
  store.WriteAtomically([&] {
    // An area outside 0 to 5 gets no key of its own, yet its money still counts in the minute
    // under way.
    if (Known(area)) store.SetFloat(Earned(area), store.GetFloat(Earned(area), 0) + amount);
    store.SetFloat(kMinuteMoney, store.GetFloat(kMinuteMoney, 0) + amount);
  });
}

void NoteParked(Preferences& store, int area) {
  if (Known(area)) store.SetInt(Parked(area), store.GetInt(Parked(area), 0) + 1);
}

void NoteLost(Preferences& store, int area) {
  if (Known(area)) store.SetInt(Lost(area), store.GetInt(Lost(area), 0) + 1);
}

void NoteAdvert(Preferences& store) { store.SetInt(kAdverts, store.GetInt(kAdverts, 0) + 1); }

void NotePlayTime(Preferences& store, double seconds) {
  // Written as a negation so that NaN is turned away along with zero and negative spans.
  if (!(seconds > 0)) return;
  store.WriteAtomically([&] {
    store.SetFloat(kPlaySeconds, static_cast<float>(store.GetFloat(kPlaySeconds, 0) + seconds));
    double minute = store.GetFloat(kMinuteSeconds, 0) + seconds;
    if (minute >= 60) {
      // Worked in lists kept for the next minute: the plot's line closes every game minute.
      thread_local std::vector<float> minutes = [] {
        std::vector<float> roomy;
        roomy.reserve(kMinutesKept + 2);
        return roomy;
      }();
      thread_local std::string text;
      ParseMinutes(store.GetString(kMinutes), minutes);
      // The money of the minute closing now; any further whole minutes of this play were idle.
      minutes.push_back(store.GetFloat(kMinuteMoney, 0));
      // With 50 s stored and 135 s noted, minute is 185: the money goes in first, then zeros for
      // 125 and 65, and 5 s stay for the next minute.
      for (double more = minute - 60; more >= 60; more -= 60) minutes.push_back(0);
      // The oldest minutes stand at the front, so 63 entries lose their first three.
      if (minutes.size() > kMinutesKept) minutes.erase(minutes.begin(), minutes.end() - kMinutesKept);
      FormatMinutes(minutes, text);
      store.SetString(kMinutes, text);
      store.SetFloat(kMinuteMoney, 0);
      minute = std::fmod(minute, 60.0);
    }
    store.SetFloat(kMinuteSeconds, static_cast<float>(minute));
  });
}

Stats Read(const Preferences& store) {
  Stats stats;
  for (int area = 0; area < kAreas; ++area) {
    AreaStats& a = stats.areas[area];
    a.earned = store.GetFloat(Earned(area), 0);
    a.parked = store.GetInt(Parked(area), 0);
    a.lost = store.GetInt(Lost(area), 0);
    // The total is summed here and not stored, so it covers the known areas only.
    stats.total.earned += a.earned;
    stats.total.parked += a.parked;
    stats.total.lost += a.lost;
  }
  stats.adverts = store.GetInt(kAdverts, 0);
  stats.playSeconds = store.GetFloat(kPlaySeconds, 0);
  ParseMinutes(store.GetString(kMinutes), stats.perMinute);
  return stats;
}

Saved Save(const Preferences& store) {
  Saved saved;
  auto keep = [&](const std::string& key, int kind) {
    // A key never written is left out, so Restore does not create it with a default.
    if (!store.HasKey(key)) return;
    // All three readings are taken, but Restore writes back only the one that kind names, so kind
    // must match the type the Note functions store.
    saved.entries.push_back({key, kind, store.GetInt(key, 0), store.GetFloat(key, 0), store.GetString(key)});
  };
  for (int area = 0; area < kAreas; ++area) {
    keep(Earned(area), 1);
    keep(Parked(area), 0);
    keep(Lost(area), 0);
  }
  keep(std::string(kAdverts), 0);
  keep(std::string(kPlaySeconds), 1);
  keep(std::string(kMinutes), 2);
  keep(std::string(kMinuteSeconds), 1);
  keep(std::string(kMinuteMoney), 1);
  return saved;
}

void Restore(Preferences& store, const Saved& saved) {
  for (const Saved::Entry& e : saved.entries) {
    switch (e.kind) {
      case 0: store.SetInt(e.key, e.asInt); break;
      case 1: store.SetFloat(e.key, e.asFloat); break;
      default: store.SetString(e.key, e.asText); break;
    }
  }
}

}  // namespace parklot::play_stats
