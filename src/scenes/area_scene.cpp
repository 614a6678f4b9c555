/*
 * Turns one area's checked data into game objects. BuildAreaScene sets up the camera, ground, HUD
 * and managers, then works in two passes: it builds the objects that chains and the tutorial may
 * name and records them by id or name, then attaches the bay and slot components, whose chains
 * need pointers to objects of other groups. Lookups by id use at(), so one that was not built
 * throws instead of being skipped. The optional tutorial comes last because it points at both a
 * place and a slot's component.
 */
#include "scenes/area_scene.h"

#include "parking/car_pool.h"
#include "parking/parking_place.h"
#include "parking/game_controller.h"
#include "platform/drive_route.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/render.h"
#include "platform/services/audio_source.h"
#include "platform/transform.h"
#include "presentation/audio_manager.h"
#include "presentation/look_at_camera.h"
#include "presentation/money_generator.h"
#include "presentation/tutorial.h"
#include "presentation/ui_controller.h"
#include "scenes/car_template.h"
#include "scenes/drivable_ground.h"
#include "scenes/hud_scene.h"
#include "scenes/lot_objects.h"
#include "scenes/lot_wiring.h"
#include "scenes/navigation_ahead.h"
#include "scenes/overlay_layout.h"
#include "scenes/scene_art.h"
#include "scenes/sound_clips.h"
#include "economy/unlockable_slot.h"
#include "services/ads_manager.h"
#include "services/controller_firebase.h"
#include "services/interstitial_trigger_controller.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <fmt/format.h>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace parklot::area {
namespace {

// What a chain may name, found by id once everything is built.
struct Chainable {
  std::map<int, GameObject*> slots;
  std::map<int, GameObject*> bays;
  GameObject* gate = nullptr;

  // Keeps the chain's order and gives one entry per reference, repeats included. Call it only once
  // the slots, bays and gate are built: at() throws std::out_of_range for an unknown id, while a
  // gate reference in an area without a gate gives a null pointer and no exception.
  std::vector<GameObject*> Resolve(const std::vector<ChainRef>& chain) const {
    std::vector<GameObject*> out;
    for (const auto& ref : chain) {
      switch (ref.kind) {
        case ChainRef::Kind::Slot: out.push_back(slots.at(ref.id)); break;
        case ChainRef::Kind::Bay: out.push_back(bays.at(ref.id)); break;
        case ChainRef::Kind::Gate: out.push_back(gate); break;
      }
    }
    return out;
  }
};

void BuildCamera(Scene& scene, const CameraData& data) {
  GameObject& object = scene.CreateObject("Main Camera");
  object.SetTag("MainCamera");
  object.SetPosition(data.position);
  object.SetRotation(QuatFromEuler(data.rotation));
  auto& camera = object.AddComponent<Camera>();
  camera.fieldOfView = data.fieldOfView;
  camera.background = data.background;
}

// The drawn ground, the route area and the navigation mesh sit on one object and describe the same
// surface, so a change to how pieces or stalls are handled has to reach all three. Without a
// prebuilt mesh the navigation is built here, during the scene load.
void BuildGround(Scene& scene, const AreaData& area, std::optional<AreaNavigation> prebuilt) {
  GameObject& ground = scene.CreateObject("Ground");
  auto& drivable = ground.AddComponent<DrivableGround>();
  drivable.colour = area.ground.colour;
  // Must come before the loop over triangles() below, since the route area copies the ground as
  // triangles, not as the file's polygons.
  drivable.SetPieces(area.ground.drivable);

  // The same for routes, checked against the ground itself and every stall and bay.
  auto& drive = ground.AddComponent<DriveArea>();
  for (const auto& t : drivable.triangles()) drive.ground.push_back({t[0], t[1], t[2]});
  // Takes full sizes and stores half extents, as GroundRect is measured from its centre.
  const auto keep_out = [&drive](glm::vec2 at, float heading, glm::vec2 size) {
    parklot::GroundRect rect;
    rect.center = at;
    rect.heading = heading;
    rect.half = size * 0.5f;
    drive.keepOut.push_back(rect);
  };
  // A parked car may stand a little past its stall's mouth.
  const glm::vec2 past_the_mouth{0, 0.8f};
  // The extra 0.8 goes on the full depth and the rectangle stays centred on the stall, so each end
  // grows by 0.4. A 2.6 by 5 stall is kept out with half extents of 1.3 by 2.9.
  for (const auto& place : area.places) keep_out(place.position, place.heading, place.size + past_the_mouth);
  for (const auto& slot : area.slots) keep_out(slot.place.position, slot.place.heading, slot.place.size + past_the_mouth);
  for (const auto& bay : area.bays) {
    // As wide as a car with the edge a passing car may cross added, so none brushes a waiting car.
    keep_out(bay.position, bay.heading,
             {GameController::kRollInHalfWidth * 2 + DriveArea::kEdgeOfPaint.x * 2, GameController::kRollInHalfLength * 2});
  }
  // The cars' navigation covers the same ground, less the stalls; built ahead, where it was.
  AreaNavigation built = prebuilt ? std::move(*prebuilt) : BuildNavigation(area);
  auto& navigation = ground.AddComponent<Navigation>();
  // Only the mesh is moved out, so built.built is still good to read below, but the error text has
  // to come from navigation.mesh.
  navigation.mesh = std::move(built.mesh);
  // A failed build is logged and the scene still goes up.
  if (!built.built) {
    log::Error("{}: the navigation mesh cannot be built ({}); cars drive straight to their targets",
               area.file.string(), navigation.mesh.BuildError());
  }

  GameObject& lines = scene.CreateObject("Lines");
  for (std::size_t i = 0; i < area.lines.size(); ++i) {
    const LineData& line = area.lines[i];
    const glm::vec2 along = line.to - line.from;
    const float length = glm::length(along);
    GameObject& object = art::Child(lines, fmt::format("Line {}", i), art::OnGround((line.from + line.to) * 0.5f, 0.005f));
    // The sprite's z runs along the line.
    object.SetLocalEulerAngles({0, glm::degrees(std::atan2(along.x, along.y)), 0});
    art::GroundSprite(object, {line.width, length}, line.colour);
  }

  GameObject& props = scene.CreateObject("Props");
  for (std::size_t i = 0; i < area.props.size(); ++i) {
    const PropData& prop = area.props[i];
    GameObject& object = art::Child(props, fmt::format("Prop {}", i), prop.position);
    object.SetLocalEulerAngles({0, prop.heading, 0});
    art::Mesh(object, art::ToMeshShape(prop.shape), prop.size, prop.colour);
  }
}

// A payment's pick-up: a coin floating over the car that paid, facing the camera.
void BuildMoneyPickUp(GameObject& root) {
  GameObject& canvas = art::Child(root, "Coin", glm::vec3(0, 3.2f, 0));
  // At this scale the 90-unit coin is 1.8 world units across.
  canvas.AddComponent<WorldCanvas>().worldUnitsPerUnit = 0.02f;
  canvas.AddComponent<LookAtCamera>();
  GameObject& coin = art::Child(canvas, "Image");
  coin.AddComponent<UiRect>().size = {90, 90};
  auto& image = coin.AddComponent<Image>();
  image.sprite = "circle";
  image.colour = art::kCoin;
  GameObject& sign = art::Child(coin, "Sign");
  sign.AddComponent<UiRect>().size = {90, 90};
  auto& label = sign.AddComponent<Label>();
  label.text = std::string("$");
  label.fontSize = 58;
  label.colour = {0.45f, 0.30f, 0.0f, 1};
}

// The area's accent: the most vivid colour among its props (the shop's bricks, the canopy),
// or the money yellow for an area without one.
glm::vec4 AccentOf(const AreaData& area) {
  glm::vec4 accent{1, 0.784f, 0.239f, 1};
  // The score a prop has to beat before it replaces the yellow.
  float best = 0.25f;
  for (const PropData& prop : area.props) {
    const glm::vec3 c(prop.colour);
    const float high = std::max({c.r, c.g, c.b});
    const float low = std::min({c.r, c.g, c.b});
    // The spread between channels times the brightest one, so strong, bright colours rank highest.
    // (0.8, 0.3, 0.2) scores 0.6 * 0.8 = 0.48 and is taken; a grey scores 0, and a pale (1, 0.8,
    // 0.8) scores 0.2 and falls short.
    const float vividness = (high - low) * high;
    // The strict comparison lets the first prop in the list win a tie.
    if (vividness > best) {
      best = vividness;
      // Alpha is set to 1, so a see-through prop still gives a solid accent.
      accent = {c, 1};
    }
  }
  return accent;
}

void AttachManagers(Scene& scene, const AreaData& area) {
  scene.CreateObject("Remote variables").AddComponent<RemoteVariables>();
  scene.CreateObject("Game manager").AddComponent<GameManager>();

  GameObject& sound = scene.CreateObject("Audio manager");
  auto& audio = sound.AddComponent<AudioManager>();
  audio.mainSource = &sound.AddComponent<AudioSource>();
  audio.cashRegister = std::string(clips::kCashRegister);
  audio.carParked = std::string(clips::kCarParked);
  audio.carSelect = std::string(clips::kCarSelect);
  audio.parkSelect = std::string(clips::kParkSelect);
  audio.parkSelectWrong = std::string(clips::kParkSelectWrong);
  audio.coin = std::string(clips::kCoin);
  audio.vipReward = std::string(clips::kVipReward);
  audio.levelUp = std::string(clips::kLevelUp);
  audio.music = std::string(clips::kMusic);

  GameObject& ads = scene.CreateObject("Ads manager");
  ads.AddComponent<AdsManager>();
  ads.AddComponent<InterstitialTriggerController>();
  scene.CreateObject("Measurement").AddComponent<ControllerFirebase>();

  auto& money = scene.CreateObject("Money generator").AddComponent<MoneyGenerator>();
  money.SingleMoney = Template{"Money", BuildMoneyPickUp};

  auto& pool = scene.CreateObject("Car pool").AddComponent<CarPool>();
  pool.amountOfEach = area.amountOfEach;
  for (const auto& car : area.carTemplates) pool.cars.push_back(MakeCarTemplate(car));
}

}  // namespace

void BuildAreaScene(Scene& scene, const AreaData& area, std::optional<AreaNavigation> navigation) {
  // Held in a named variable so that the batch lasts until the function returns; a temporary would
  // end on this line.
  Scene::BuildBatch batch(scene);

  BuildCamera(scene, area.camera);
  BuildGround(scene, area, std::move(navigation));

  // The HUD comes before the progress store, so it hears the money announced at creation.
  const HudParts hud = BuildHud(scene);
  hud.controller->burstColour = AccentOf(area);
  AttachManagers(scene, area);

  BuildDispatcher(scene, area.dispatcher, area.exits);

  // Everything a chain may name is built first; the chains are handed out after.
  Chainable chainable;
  // Each entry keeps the built parts beside a pointer into `area`, which outlives both passes, so
  // the second pass needs no lookup to find the matching data.
  std::vector<std::pair<BayParts, const BayData*>> bays;
  for (const auto& bay : area.bays) {
    bays.emplace_back(BuildBay(scene, bay), &bay);
    // Keyed by lineId: if two bays shared one, a chain would reach only the later, though both
    // would still be attached below.
    chainable.bays[bay.lineId] = bays.back().first.root;
  }

  // Places by the names the tutorial uses: "place:<name>" and "slot:<id>".
  std::map<std::string, ParkingPlace*> places;
  GameObject& free_places = scene.CreateObject("Places");
  for (const auto& place : area.places) {
    // The prefix keeps a free place named "3" apart from slot 3, which is stored as "slot:3" in
    // the same map.
    places["place:" + place.name] = AttachPlace(BuildPlace(scene, place, &free_places), place).GetComponent<ParkingPlace>();
  }
  std::vector<std::pair<SlotParts, const SlotData*>> slots;
  for (const auto& slot : area.slots) {
    slots.emplace_back(BuildSlot(scene, slot), &slot);
    places[fmt::format("slot:{}", slot.id)] = AttachPlace(slots.back().first.place, slot.place).GetComponent<ParkingPlace>();
    chainable.slots[slot.id] = slots.back().first.root;
  }

  // The gate has no chain of its own, so it can be attached at once; it only has to be recorded
  // before the first Resolve.
  if (area.gate) {
    const GateParts gate = BuildGate(scene, *area.gate);
    AttachGate(gate, *area.gate);
    chainable.gate = gate.root;
  }

  // Every slot, bay and gate is recorded by now, so a bay may reveal a slot or a bay that stands
  // after it in the file.
  for (const auto& [parts, data] : bays) AttachBay(parts, *data, chainable.Resolve(data->chain));

  auto& layout = scene.CreateObject("Overlay layout").AddComponent<OverlayLayout>();
  // Goes from a price label to the sprite on its parent object. The result is null when the label,
  // the parent or the sprite is missing, and it is pushed all the same, so keepClear has one entry
  // per bay and slot and may contain nulls.
  const auto sign_of = [](const Label* price) -> const SpriteRenderer* {
    return price && price->gameObject().parent() ? price->gameObject().parent()->GetComponent<SpriteRenderer>() : nullptr;
  };
  for (const auto& [parts, data] : bays) layout.keepClear.push_back(sign_of(parts.price.txtPrice));
  for (const auto& [parts, data] : slots) layout.keepClear.push_back(sign_of(parts.price.txtPrice));
  std::map<int, UnlockableSlot*> unlockables;
  for (const auto& [parts, data] : slots) {
    // Kept by slot id because the tutorial needs the slot's component, which exists only after
    // AttachSlot.
    unlockables[data->id] = AttachSlot(parts, *data, chainable.Resolve(data->chain)).GetComponent<UnlockableSlot>();
  }

  // The HUD's tutorial object is there in any case, but it gets the component only when the area
  // describes a tutorial. Both at() calls throw if the place or slot it names was not built.
  if (area.tutorial) {
    auto& tutorial = hud.tutorial->AddComponent<Tutorial>();
    tutorial.txtTutorial = hud.txtTutorial;
    tutorial.imgFinger = hud.finger;
    tutorial.tutorialPlace = places.at(area.tutorial->place);
    tutorial.tutorialUnlockable = unlockables.at(area.tutorial->slot);
  }
}

}  // namespace parklot::area
