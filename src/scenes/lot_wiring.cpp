/*
 * Turns built lot objects into working ones by adding a game component to each root and copying in
 * its parts and data. The Attach functions expect parts a builder has already made, and the Make
 * functions run builder and Attach in one call with the same data. Slots and bays share
 * AttachPrice, while the gate sets its own price. The dispatcher has no builder, so its object and
 * exits are created here.
 */
#include "scenes/lot_wiring.h"

#include "economy/unlockable_next_area.h"
#include "economy/unlockable_slot.h"
#include "parking/car_standing_point.h"
#include "parking/game_controller.h"
#include "parking/parking_place.h"
#include "platform/path_destination.h"
#include "scenes/scene_art.h"

#include <fmt/format.h>

#include <utility>

namespace parklot::area {
namespace {

// A slot and a bay sell themselves through the same price sign.
template <typename Purchasable>
void AttachPrice(Purchasable& sold, const PriceParts& parts, BoxCollider* tapArea, float price) {
  // Slot and bay need no common base for this: it compiles for any type with these six members, so
  // renaming one in either class breaks the build here.
  sold.priceArea = parts.priceArea;
  sold.priceTapArea = tapArea;
  sold.freeRwArea = parts.freeRwArea;
  sold.freeRwButton = parts.freeRwButton;
  sold.txtPrice = parts.txtPrice;
  sold.price = price;
}

}  // namespace

GameObject& AttachPlace(const PlaceParts& parts, const PlaceData& data) {
  auto& place = parts.root->AddComponent<ParkingPlace>();
  // Any side other than Left becomes RIGHT.
  place.side = data.side == PlaceSide::Left ? Side::LEFT : Side::RIGHT;
  place.placeId = data.placeId;
  place.ForDisabled = data.ForDisabled;
  place.ForElectric = data.ForElectric;
  place.ForGas = data.ForGas;
  place.pathfindToExit = data.pathfindToExit;
  place.groundAlertImg = parts.groundAlert;
  place.parkTarget = parts.parkTarget;
  return *parts.root;
}

GameObject& AttachSlot(const SlotParts& parts, const SlotData& data, Revealed chained) {
  auto& slot = parts.root->AddComponent<UnlockableSlot>();
  slot.id = data.id;
  AttachPrice(slot, parts.price, parts.priceTapArea, data.price);
  slot.parkArea = parts.parkArea;
  slot.disabledImg = parts.disabledImg;
  slot.electricArea = parts.electricArea;
  slot.gasArea = parts.gasArea;
  slot.txtRow = parts.txtRow;
  // The list arrives by value, so moving it hands over the pointers without a second copy; chained
  // must not be read after this.
  slot.chainedSlots = std::move(chained);
  slot.hideOnAwake = data.hideOnAwake;
  slot.addLevelOnPurchase = data.addLevelOnPurchase;
  return *parts.root;
}

GameObject& AttachBay(const BayParts& parts, const BayData& data, Revealed chained) {
  auto& bay = parts.root->AddComponent<CarStandingPoint>();
  AttachPrice(bay, parts.price, parts.priceTapArea, data.price);
  bay.standArea = parts.standArea;
  bay.chainedSlots = std::move(chained);
  bay.hideOnAwake = data.hideOnAwake;
  // BuyEverything builds its purchase key from this same lineId, so the two must keep using one
  // numbering.
  bay.lineId = data.lineId;
  return *parts.root;
}

GameObject& AttachGate(const GateParts& parts, const GateData& data) {
  auto& gate = parts.root->AddComponent<UnlockableNextArea>();
  gate.txtPrice = parts.txtPrice;
  gate.hideOnAwake = data.hideOnAwake;
  // A gate has only a price label, without the sign and free-offer parts AttachPrice fills in, so
  // its price is set directly.
  gate.price = data.price;
  return *parts.root;
}

GameObject& BuildDispatcher(Scene& scene, const DispatcherData& data, const std::vector<ExitData>& exits) {
  auto& dispatcher = scene.CreateObject("Game controller").AddComponent<GameController>();
  dispatcher.gameObject().SetPosition(art::OnGround(data.position));
  dispatcher.carSpawnCD = data.carSpawnCD;
  for (const auto& exit : exits) {
    GameObject& object = scene.CreateObject(fmt::format("Exit {}", exit.name));
    object.SetPosition(art::OnGround(exit.position));
    // The heading is optional: an exit without one keeps its default rotation and gets no
    // ArriveAlong.
    if (exit.heading) {
      // Cars leave down the road, lined up with it.
      object.SetLocalEulerAngles({0, *exit.heading, 0});
      object.AddComponent<ArriveAlong>();
    }
    // Exits keep the order of the area's data, and the dispatcher holds plain pointers to them.
    dispatcher.exits.push_back(&object);
  }
  return dispatcher.gameObject();
}

GameObject& MakePlace(Scene& scene, const PlaceData& data, GameObject* parent) {
  return AttachPlace(BuildPlace(scene, data, parent), data);
}

// The slot's place gets its component before the slot, as in an area.
GameObject& MakeSlot(Scene& scene, const SlotData& data) {
  const SlotParts parts = BuildSlot(scene, data);
  AttachPlace(parts.place, data.place);
  return AttachSlot(parts, data, {});
}

GameObject& MakeBay(Scene& scene, const BayData& data) { return AttachBay(BuildBay(scene, data), data, {}); }

GameObject& MakeGate(Scene& scene, const GateData& data) { return AttachGate(BuildGate(scene, data), data); }

}  // namespace parklot::area
