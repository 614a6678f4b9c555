#pragma once
// What a front end's timing run and its tests need to set up and read back of a lot, without
// reaching into the game's classes: saves with an area bought in part or whole, and how many
// of the open bays have their car waiting.

#include "platform/preferences.h"
#include "platform/scene.h"
#include "scenes/area_data.h"

namespace parklot {

// Marks every slot and bay of the area bought and the tutorial done, as a player who bought
// everything would have it.
void BuyEverything(Preferences& store, const area::AreaData& area);

// A player part way into the area: both tutorials done, at the second level, every bay and
// the first slot bought, so the bays' cars wait side by side and the next slot shows its
// price.
void BuyBaysAndFirstSlot(Preferences& store, const area::AreaData& area);

// Makes the stored area the given one (from 1), so the boot scene opens it.
void StartInArea(Preferences& store, int area);

struct BayFill {
  int waiting = 0;  // open bays with a car standing on them, waiting to be sent
  int open = 0;
};

BayFill BaysWithWaitingCars(const Scene& scene);

}  // namespace parklot
