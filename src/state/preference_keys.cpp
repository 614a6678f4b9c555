/*
 * Builds the numbered keys by joining fixed text and a decimal number. Changing any of these texts
 * would leave values already stored under the old key unread.
 */
#include "state/preference_keys.h"

namespace parklot::preference_keys {

std::string SlotPurchased(int id) { return std::to_string(id) + "purchased"; }

std::string StandingPointPurchased(int lineId) { return "standingPoint" + std::to_string(lineId) + "purchased"; }

std::string StatsEarned(int area) { return "StatsEarned" + std::to_string(area); }
std::string StatsParked(int area) { return "StatsParked" + std::to_string(area); }
std::string StatsLost(int area) { return "StatsLost" + std::to_string(area); }

}  // namespace parklot::preference_keys
