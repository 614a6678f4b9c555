#pragma once
// The game's components on the lot's objects, as an area has them: each takes the parts its
// builder made (scenes/lot_objects.h) and the data they came from. The area scene wires its
// lot through these, and so do the tests, so that a test's lot is the real one.
//
// Like every scenes header this names no game class: each hands back the object that now
// holds the component (a place's ParkingPlace, a slot's UnlockableSlot, a bay's
// CarStandingPoint, the gate's UnlockableNextArea, the dispatcher's GameController).

#include "platform/scene.h"
#include "scenes/area_data.h"
#include "scenes/lot_objects.h"

#include <vector>

namespace parklot::area {

// What a purchase reveals, its chain's names already found.
using Revealed = std::vector<GameObject*>;

GameObject& AttachPlace(const PlaceParts& parts, const PlaceData& data);
GameObject& AttachSlot(const SlotParts& parts, const SlotData& data, Revealed chained);
GameObject& AttachBay(const BayParts& parts, const BayData& data, Revealed chained);
GameObject& AttachGate(const GateParts& parts, const GateData& data);

// The dispatcher, with the exits it sends cars to.
GameObject& BuildDispatcher(Scene& scene, const DispatcherData& data, const std::vector<ExitData>& exits);

// Built and wired in one go, for a lot made piece by piece; what a chain reveals is left to
// the caller. A slot's place gets its component with the slot.
GameObject& MakePlace(Scene& scene, const PlaceData& data, GameObject* parent = nullptr);
GameObject& MakeSlot(Scene& scene, const SlotData& data);
GameObject& MakeBay(Scene& scene, const BayData& data);
GameObject& MakeGate(Scene& scene, const GateData& data);

}  // namespace parklot::area
