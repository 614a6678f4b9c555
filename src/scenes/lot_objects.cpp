/*
 * Builds the lot's objects from an area's data and returns pointers to the pieces that the game's
 * components will drive. Each builder first poses its root in the world, then hangs colliders,
 * ground art and text from it; later steps read that pose, so it has to come first. A slot is a
 * composite: it builds a price area, as a bay does, and a whole place beneath its park area.
 * Offsets are mostly in the owner's frame, but signs that must face the camera are set along world
 * axes.
 */
#include "scenes/lot_objects.h"

#include "platform/transform.h"
#include "scenes/scene_art.h"

#include <fmt/format.h>

#include <algorithm>

namespace parklot::area {
namespace {

glm::quat Heading(float degrees) { return QuatFromEuler({0, degrees, 0}); }

bool Offers(const PlaceData& place, Marker marker) {
  switch (marker) {
    case Marker::Disabled: return place.ForDisabled;
    case Marker::Electric: return place.ForElectric;
    case Marker::Gas: return place.ForGas;
  }
  return false;
}

// Markers sit at the deep end of the stall, where a parked car's nose points; the offered
// ones side by side across the stall.
glm::vec3 MarkerSpot(const PlaceData& place, int index, int count) {
  // Centres the offered markers 1.5 apart: one stands at 0, two at -0.75 and 0.75, three at -1.5,
  // 0 and 1.5. The result is in the place's own frame, where +z is the deep end: a stall 5 deep
  // puts them at z 2.5 - 0.85 = 1.65.
  const float across = (static_cast<float>(index) - static_cast<float>(count - 1) * 0.5f) * 1.5f;
  return {across, art::kMarkHeight, place.size.y * 0.5f - 0.85f};
}

// The row number sits at the open end of the stall, where a car drives in.
glm::vec3 RowSpot(const PlaceData& place) { return {0, art::kMarkHeight, -place.size.y * 0.5f + 0.8f}; }

// The owner must already have its final position and heading, because the sign and the button are
// placed from the area's world position. Turning the owner afterwards would swing them round with
// it.
PriceParts BuildPriceArea(GameObject& owner, glm::vec2 size, float price, bool shown) {
  PriceParts parts;
  GameObject& area = art::Child(owner, "Price area", glm::vec3(0, art::kPadHeight, 0));
  art::GroundSprite(area, size, art::kLockedPad, "round");
  parts.priceArea = &area;
  // The sign above the free-unlock button as the camera sees it (along world z), whichever
  // way the owner is turned. The button is inside the price area, so that it goes with the
  // price once the thing is bought.
  parts.txtPrice = &art::PriceSign(area, {0, 0}, price);
  // Moves the label's parent, so that the sign goes as a whole and not just its text. This
  // replaces the {0, 0} it was created with.
  parts.txtPrice->gameObject().parent()->SetPosition(area.position() + glm::vec3(0, art::kMarkHeight, 0.55f));
  auto reward = art::RewardButton(area, glm::vec3(0), "FREE \u25B6");
  reward.root->SetPosition(area.position() + glm::vec3(0, 0.05f, -0.8f));
  parts.freeRwArea = reward.root;
  parts.freeRwButton = reward.button;
  area.SetActive(shown);
  return parts;
}

}  // namespace

// An empty name marks a slot's place. For such a place `row` stays null and no markers are made;
// BuildSlot makes its own and returns them in SlotParts.
PlaceParts BuildPlace(Scene& scene, const PlaceData& data, GameObject* parent) {
  PlaceParts parts;
  const std::string name = data.name.empty() ? "Place" : fmt::format("Place {}", data.name);
  GameObject& root = scene.CreateObject(name, parent);
  root.SetPosition(art::OnGround(data.position));
  root.SetRotation(Heading(data.heading));
  parts.root = &root;

  parts.collider = &root.AddComponent<BoxCollider>();
  parts.collider->center = {0, 0.1f, 0};
  parts.collider->size = {data.size.x, 0.2f, data.size.y};

  GameObject& stall = art::Child(root, "Stall", glm::vec3(0, art::kPadHeight, 0));
  art::GroundSprite(stall, data.size - glm::vec2(0.2f), art::kStall);

  GameObject& alert = art::Child(root, "Ground alert", glm::vec3(0, art::kMarkHeight, 0));
  // Alpha 0 keeps the alert invisible until something changes its colour, though the object is
  // active.
  parts.groundAlert = &art::GroundSprite(alert, data.size, glm::vec4(0, 1, 0, 0));

  GameObject& target = scene.CreateObject("Park target", &root);
  // A child of the place, yet set in world coordinates: the data gives the target's spot in the
  // world, not as an offset from the stall.
  target.SetPosition(art::OnGround(data.parkTarget));
  target.SetRotation(Heading(data.heading));
  parts.parkTarget = &target;

  // A free place shows its offers and row for good; a slot's place leaves both to its slot.
  if (!data.name.empty()) {
    // Place ids count from 0 and the painted rows from 1, so id 0 reads "1".
    parts.row = &art::GroundText(root, "Row", RowSpot(data), std::to_string(data.placeId + 1), 0.9f);
    std::vector<Marker> offered;
    for (Marker m : {Marker::Disabled, Marker::Electric, Marker::Gas}) {
      if (Offers(data, m)) offered.push_back(m);
    }
    // Placed in a second pass because each spot depends on how many markers are offered in total.
    for (std::size_t i = 0; i < offered.size(); ++i) {
      art::MarkerArt(root, offered[i], MarkerSpot(data, static_cast<int>(i), static_cast<int>(offered.size())));
    }
  }
  return parts;
}

SlotParts BuildSlot(Scene& scene, const SlotData& data) {
  SlotParts parts;
  GameObject& root = scene.CreateObject(fmt::format("Slot {}", data.id));
  root.SetPosition(art::OnGround(data.position));
  root.SetRotation(Heading(data.heading));
  parts.root = &root;

  parts.priceTapArea = &root.AddComponent<BoxCollider>();
  parts.priceTapArea->center = {0, 0.15f, 0};
  parts.priceTapArea->size = {data.size.x, 0.3f, data.size.y};

  const bool free = data.price == 0;
  parts.price = BuildPriceArea(root, data.size, data.price, !free);

  GameObject& park = art::Child(root, "Park area");
  parts.parkArea = &park;
  // Parented to the park area so that it is hidden and shown with it. The place sets its own world
  // pose, which need not match the slot's.
  parts.place = BuildPlace(scene, data.place, &park);

  // The place's own frame: markers and the row number lie in its stall. The markers stay in
  // sight while the slot is locked, so the player sees what a slot offers before buying it.
  GameObject& place = *parts.place.root;
  int offered_count = 0;
  for (Marker m : data.markers) offered_count += Offers(data.place, m) ? 1 : 0;
  int offered_index = 0;
  // Art is made for each listed kind and hidden if not offered, so its pointer is set either way;
  // a kind that is not listed leaves its pointer null.
  for (Marker m : data.markers) {
    const bool offered = Offers(data.place, m);
    GameObject& marker = art::MarkerArt(root, m, glm::vec3(0));
    // Only offered markers use up an index. If Electric and Gas are offered out of three, they
    // stand at -0.75 and 0.75, and the hidden Disabled one takes no room. The floor of 1 keeps a
    // lone hidden marker centred, where a count of 0 would shift it by 0.75.
    const glm::vec3 spot = MarkerSpot(data.place, offered ? offered_index++ : 0, std::max(offered_count, 1));
    // The marker hangs from the slot's root, so a spot in the place's frame has to go through the
    // world to land in the stall.
    marker.SetPosition(place.TransformPoint(spot));
    marker.SetActive(offered);
    (m == Marker::Disabled ? parts.disabledImg : m == Marker::Electric ? parts.electricArea : parts.gasArea) = &marker;
  }
  // Unlike the markers, the row number belongs to the park area and stays out of sight while the
  // slot is locked.
  parts.txtRow = &art::GroundText(park, "Row", glm::vec3(0), std::to_string(data.place.placeId + 1), 0.9f);
  parts.txtRow->gameObject().SetPosition(place.TransformPoint(RowSpot(data.place)));
  park.SetActive(free);
  return parts;
}

BayParts BuildBay(Scene& scene, const BayData& data) {
  BayParts parts;
  GameObject& root = scene.CreateObject(fmt::format("Bay {}", data.lineId));
  root.SetPosition(art::OnGround(data.position));
  root.SetRotation(Heading(data.heading));
  parts.root = &root;

  const glm::vec2 size{2.8f, 5.0f};
  parts.priceTapArea = &root.AddComponent<BoxCollider>();
  parts.priceTapArea->center = {0, 0.15f, 0};
  parts.priceTapArea->size = {size.x, 0.3f, size.y};

  const bool free = data.price == 0;
  GameObject& stand = art::Child(root, "Stand", glm::vec3(0, art::kPadHeight, 0));
  art::GroundSprite(stand, size - glm::vec2(0.2f), art::kBayStand, "round");
  // The small lifts stack the layers: stand, inner, arrow. The inner sheet is 0.5 smaller than the
  // stand each way, leaving a rim of 0.25, and the arrow in the stand's colour would be lost if it
  // did not lie above the inner one.
  GameObject& inner = art::Child(stand, "Inner", glm::vec3(0, 0.002f, 0));
  art::GroundSprite(inner, size - glm::vec2(0.7f), art::kBayInner, "round");
  GameObject& arrow = art::Child(stand, "Arrow", glm::vec3(0, 0.004f, size.y * 0.5f - 0.9f));
  art::GroundSprite(arrow, {1.0f, 0.8f}, art::kBayStand, "arrow");
  stand.SetActive(free);
  parts.standArea = &stand;

  parts.price = BuildPriceArea(root, size, data.price, !free);
  return parts;
}

GateParts BuildGate(Scene& scene, const GateData& data) {
  GateParts parts;
  GameObject& root = scene.CreateObject("Next area gate");
  root.SetPosition(art::OnGround(data.position));
  root.SetRotation(Heading(data.heading));
  parts.root = &root;

  parts.collider = &root.AddComponent<BoxCollider>();
  parts.collider->center = {0, 1.2f, -1.0f};
  // The box reaches from z -2.5 to 0.5 and half a unit past the width at each end, which takes in
  // the posts, whose outer faces stand 0.25 out.
  parts.collider->size = {data.width + 1, 2.4f, 3.0f};

  const glm::vec4 post{0.55f, 0.57f, 0.6f, 1};
  for (float side : {-1.0f, 1.0f}) {
    GameObject& p = art::Child(root, side < 0 ? "Post left" : "Post right", glm::vec3(side * data.width * 0.5f, 0, 0));
    art::Mesh(p, MeshShape::Box, {0.5f, 2.2f, 0.5f}, post, {0, 1.1f, 0});
  }
  // A striped barrier: alternating red and white blocks.
  const int stripes = std::max(3, static_cast<int>(data.width / 0.8f) | 1);
  // The `| 1` makes the count odd, so both ends are red. A width of 7 gives 8.75, cut to 8 and
  // raised to 9 blocks of about 0.78; dividing the width by the count makes them fill it exactly.
  // A narrow gate still gets 3.
  const float stripe = data.width / static_cast<float>(stripes);
  for (int i = 0; i < stripes; ++i) {
    const float x = -data.width * 0.5f + stripe * (static_cast<float>(i) + 0.5f);
    GameObject& block = art::Child(root, fmt::format("Barrier {}", i), glm::vec3(x, 1.3f, 0));
    art::Mesh(block, MeshShape::Box, {stripe, 0.3f, 0.3f},
              i % 2 ? glm::vec4(0.95f, 0.95f, 0.95f, 1) : glm::vec4(0.85f, 0.12f, 0.1f, 1));
  }
  GameObject& plate = art::Child(root, "Plate", glm::vec3(0, art::kPadHeight, -2.0f));
  // The identity rotation, set in the world, keeps the caption and price the same way up however
  // the gate is turned. The plate's position still follows the gate's heading.
  plate.SetRotation(glm::quat(1, 0, 0, 0));
  art::GroundSprite(plate, {data.width - 0.6f, 2.2f}, art::kSign, "round");
  art::GroundText(plate, "Caption", glm::vec3(0, 0.005f, 0.45f), "NEXT AREA", 0.6f, art::kCoin);
  parts.txtPrice = &art::PriceSign(plate, {0, -0.45f}, data.price);
  return parts;
}

}  // namespace parklot::area
