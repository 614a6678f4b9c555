#include "state/preference_keys.h"

namespace parklot::preference_keys {

std::string SlotPurchased(int id) { return std::to_string(id) + "purchased"; }

std::string StandingPointPurchased(int lineId) { return "standingPoint" + std::to_string(lineId) + "purchased"; }

}  // namespace parklot::preference_keys
