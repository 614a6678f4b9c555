#pragma once
// The objects of the lot as an area describes them: places, slots, entrance bays and the
// gate, with the art of each of their looks. The builders make the objects only; the
// functions of scenes/lot_wiring.h attach the game's components and hand them these parts.
//
// Every look is built in its authored state: a purchasable thing priced above 0 shows its
// price sign and hides what it sells, one priced 0 shows what it sells. The components switch
// between the looks from the stored purchases once the scene runs.

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "scenes/area_data.h"

namespace parklot::area {

struct PlaceParts {
  GameObject* root = nullptr;
  BoxCollider* collider = nullptr;
  SpriteRenderer* groundAlert = nullptr;
  GameObject* parkTarget = nullptr;
  Label* row = nullptr;
};

struct PriceParts {
  GameObject* priceArea = nullptr;
  Label* txtPrice = nullptr;
  GameObject* freeRwArea = nullptr;
  Button* freeRwButton = nullptr;
};

struct SlotParts {
  GameObject* root = nullptr;
  BoxCollider* priceTapArea = nullptr;
  PriceParts price;
  GameObject* parkArea = nullptr;
  GameObject* disabledImg = nullptr;
  GameObject* electricArea = nullptr;
  GameObject* gasArea = nullptr;
  Label* txtRow = nullptr;
  PlaceParts place;
};

struct BayParts {
  GameObject* root = nullptr;
  BoxCollider* priceTapArea = nullptr;
  PriceParts price;
  GameObject* standArea = nullptr;
};

struct GateParts {
  GameObject* root = nullptr;
  BoxCollider* collider = nullptr;
  Label* txtPrice = nullptr;
};

// A free place, or (with its slot's park area as parent) the place of a slot. The place's
// position and heading are in the world whatever the parent.
PlaceParts BuildPlace(Scene& scene, const PlaceData& data, GameObject* parent);
SlotParts BuildSlot(Scene& scene, const SlotData& data);
BayParts BuildBay(Scene& scene, const BayData& data);
GateParts BuildGate(Scene& scene, const GateData& data);

}  // namespace parklot::area
