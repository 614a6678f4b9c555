#pragma once
// Every key the game keeps in the preferences store, in one place, so that two owners can
// never drift apart on a spelling. Owners read and write through these names only.

#include <string>
#include <string_view>

namespace parklot::preference_keys {

// Progress (GameManager).
inline constexpr std::string_view Money = "Money";
inline constexpr std::string_view Experience = "Experience";
inline constexpr std::string_view Level = "Level";
inline constexpr std::string_view Area = "Area";
inline constexpr std::string_view PlayedLevel = "PlayedLevel";
inline constexpr std::string_view UnlockedSlotCount = "UnlockedSlotCount";
inline constexpr std::string_view FirstOpen = "FirstOpen";
inline constexpr std::string_view CountdownActive = "CountdownActive";

// Stored clock ticks, as decimal text.
inline constexpr std::string_view IncomeBoostStartTime = "IncomeBoostStartTime";
inline constexpr std::string_view LastInterstitialSeconds = "LastInterstitialSeconds";

// Settings: 0 on, -1 off.
inline constexpr std::string_view SoundToggle = "SoundToggle";
inline constexpr std::string_view MusicToggle = "MusicToggle";
inline constexpr std::string_view VibrationToggle = "VibrationToggle";

// Tutorial flags.
inline constexpr std::string_view TutorialCompleted = "TutorialCompleted";
inline constexpr std::string_view PurchaseTutorialCompleted = "PurchaseTutorialCompleted";

// Earnings while away. The stamp is clock ticks as decimal text, written through while the
// game runs; the credit and its away time wait here until the player collects them.
inline constexpr std::string_view LastPlayedTime = "LastPlayedTime";
inline constexpr std::string_view AwayCredit = "AwayCredit";
inline constexpr std::string_view AwayCreditSeconds = "AwayCreditSeconds";
// The present area's own earning rate, measured while it is played: which area, the money its
// cars paid and the seconds of play, both fading with age, and what was paid since play was
// last noted.
inline constexpr std::string_view LotRateArea = "LotRateArea";
inline constexpr std::string_view LotRateEarned = "LotRateEarned";
inline constexpr std::string_view LotRateSeconds = "LotRateSeconds";
inline constexpr std::string_view LotRateFresh = "LotRateFresh";

// Play over all time, for the stats screen; carried over the start-over after the last area.
inline constexpr std::string_view StatsAdverts = "StatsAdverts";
inline constexpr std::string_view StatsPlaySeconds = "StatsPlaySeconds";
// Money of each of the last sixty minutes of play, oldest first, comma-separated; and the
// minute under way.
inline constexpr std::string_view StatsMinutes = "StatsMinutes";
inline constexpr std::string_view StatsMinuteSeconds = "StatsMinuteSeconds";
inline constexpr std::string_view StatsMinuteMoney = "StatsMinuteMoney";
// Per area, counted from 0: "StatsEarned0", "StatsParked0", "StatsLost0".
std::string StatsEarned(int area);
std::string StatsParked(int area);
std::string StatsLost(int area);

// Purchase flags. Neither carries the area, so ids must differ across all areas.
// Slot 3: "3purchased".
std::string SlotPurchased(int id);
// Bay 0: "standingPoint0purchased".
std::string StandingPointPurchased(int lineId);

}  // namespace parklot::preference_keys
