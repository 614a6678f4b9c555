#pragma once
// A save with every purchase of every area made and both tutorials done: the lots are full
// from the first frame, and the bot only has the gates left to buy.

#include "platform/preferences.h"
#include "scenes/area_data.h"
#include "state/preference_keys.h"

#include <map>

namespace parklot::bench {

inline void BuyEverything(Preferences& store, const std::map<int, area::AreaData>& areas) {
  namespace keys = preference_keys;
  store.SetInt(keys::TutorialCompleted, 1);
  store.SetInt(keys::PurchaseTutorialCompleted, 1);
  store.SetInt(keys::Level, 1);
  for (const auto& [number, area] : areas) {
    for (const area::SlotData& slot : area.slots) store.SetInt(keys::SlotPurchased(slot.id), 1);
    for (const area::BayData& bay : area.bays) store.SetInt(keys::StandingPointPurchased(bay.lineId), 1);
  }
}

}  // namespace parklot::bench
