/*
 * Turns one car model's data into a recipe that fills an empty root object with shapes, overlay,
 * collider, mover and controller. The visible children are built first because the CarController
 * at the end receives pointers to the wheels, lights, highlight and overlay. Those children belong
 * to the same root, so the pointers stay within one car. The ground footprint is worked out from
 * the shapes and not from the collider box.
 */
#include "scenes/car_template.h"

#include "parking/car_controller.h"
#include "platform/footprint.h"
#include "platform/path_destination.h"
#include "platform/path_mover.h"
#include "platform/render.h"
#include "platform/services/audio_source.h"
#include "platform/ui.h"
#include "presentation/randomize_material.h"
#include "scenes/car_overlay.h"
#include "scenes/scene_art.h"
#include "scenes/sound_clips.h"

#include <fmt/format.h>

namespace parklot::area {
namespace {

constexpr glm::vec4 kTyre{0.08f, 0.08f, 0.09f, 1};
constexpr glm::vec4 kHub{0.75f, 0.76f, 0.78f, 1};
constexpr glm::vec4 kLight{1.0f, 0.93f, 0.55f, 1};

// A wheel turns about its own x axis; the tyre inside is a cylinder laid on its side, with a
// bright bar across the hub so that the spin shows.
GameObject& Wheel(GameObject& car, const char* name, glm::vec3 at, const WheelsData& wheels) {
  // The wheel object carries no mesh of its own: the tyre needs a fixed tilt, and keeping that on
  // a child leaves the wheel's own rotation free for rolling.
  GameObject& wheel = art::Child(car, name, at);
  GameObject& tyre = art::Child(wheel, "Tyre");
  tyre.SetLocalEulerAngles({0, 0, 90});
  // The cylinder's length runs along its y axis, so the tyre width goes in the middle and the
  // diameter on either side.
  art::Mesh(tyre, MeshShape::Cylinder, {wheels.radius * 2, wheels.width, wheels.radius * 2}, kTyre);
  GameObject& hub = art::Child(wheel, "Hub");
  // The bar is 0.02 wider than the tyre, so it stands out 0.01 on each side and is not buried in
  // it.
  art::Mesh(hub, MeshShape::Box, {wheels.width + 0.02f, wheels.radius * 1.2f, wheels.radius * 0.3f}, kHub);
  return wheel;
}

// The rectangle round every part and wheel seen from above: what the car covers on the ground.
Footprint& AddFootprint(GameObject& root, const CarTemplateData& data) {
  glm::vec2 low{0}, high{0};
  bool any = false;
  const auto take = [&](glm::vec3 at, glm::vec3 size) {
    const glm::vec2 a{at.x - size.x * 0.5f, at.z - size.z * 0.5f};
    const glm::vec2 b{at.x + size.x * 0.5f, at.z + size.z * 0.5f};
    // The first shape sets the bounds outright; starting from the zero values would stretch the
    // rectangle to the car's origin even when no shape reaches it.
    low = any ? glm::min(low, a) : a;
    high = any ? glm::max(high, b) : b;
    any = true;
  };
  for (const auto& part : data.parts) take(part.position, part.size);
  const WheelsData& w = data.wheels;
  for (glm::vec3 at : {w.frontLeft, w.frontRight, w.rearLeft, w.rearRight}) {
    // Seen from above an upright wheel covers its width in x and its diameter in z; its height
    // does not matter here.
    take(at, {w.width, 0, w.radius * 2});
  }
  if (!any) take(data.colliderCenter, data.colliderSize);
  auto& footprint = root.AddComponent<Footprint>();
  // Bounds of -2 to 2.4 along z give an offset of 0.2 and a half length of 2.2.
  footprint.offset = (low + high) * 0.5f;
  footprint.half = (high - low) * 0.5f;
  return footprint;
}

void BuildCar(GameObject& root, const CarTemplateData& data) {
  std::vector<Material> vip;
  for (std::size_t i = 0; i < data.vipPaints.size(); ++i) vip.push_back({fmt::format("vip {}", i), data.vipPaints[i]});

  for (const auto& part : data.parts) {
    GameObject& object = art::Child(root, part.name, part.position);
    art::Mesh(object, art::ToMeshShape(part.shape), part.size, part.colour);
    // Only parts marked for paint get a painter; the rest, such as glass or trim, would otherwise
    // change colour with the body.
    if (part.paint) {
      auto& painter = object.AddComponent<RandomizeMaterial>();
      painter.randomEnabled = true;
      painter.materialIndex = 0;
      painter.VIPMaterials = vip;
    }
  }

  GameObject& front_left = Wheel(root, "Wheel front left", data.wheels.frontLeft, data.wheels);
  GameObject& front_right = Wheel(root, "Wheel front right", data.wheels.frontRight, data.wheels);
  GameObject& rear_left = Wheel(root, "Wheel rear left", data.wheels.rearLeft, data.wheels);
  GameObject& rear_right = Wheel(root, "Wheel rear right", data.wheels.rearRight, data.wheels);

  std::vector<GameObject*> lights;
  for (std::size_t i = 0; i < data.lights.size(); ++i) {
    GameObject& light = art::Child(root, fmt::format("Light {}", i), data.lights[i]);
    art::Mesh(light, MeshShape::Box, {0.35f, 0.18f, 0.08f}, kLight);
    light.SetActive(false);
    lights.push_back(&light);
  }

  GameObject& highlight = art::Child(root, "Highlight", glm::vec3(0, art::kMarkHeight, 0));
  // One unit is added to each whole dimension, so the ring reaches half a unit past the collider
  // on every side.
  art::GroundSprite(highlight, {data.colliderSize.x + 1.0f, data.colliderSize.z + 1.0f}, art::kHighlight, "ring");
  highlight.SetActive(false);

  // The overlay floats 1.2 above the collider's top: a centre at 0.7 with a height of 1.4 puts it
  // at 2.6.
  CarCanvas& overlay = BuildCarOverlay(root, data.colliderCenter.y + data.colliderSize.y * 0.5f + 1.2f);

  auto& collider = root.AddComponent<BoxCollider>();
  collider.center = data.colliderCenter;
  collider.size = data.colliderSize;
  root.AddComponent<AudioSource>();
  root.AddComponent<PathDestination>();
  auto& mover = root.AddComponent<PathMover>();
  mover.maxSpeed = data.defaultSpeed;
  mover.turnRadius = kCarTurnRadius;
  // One back axle for every car (the cars' own differ by a few centimetres), so the drives
  // traced for one car serve all.
  mover.pivotBack = kCarPivotBack;
  AddFootprint(root, data);

  auto& car = root.AddComponent<CarController>();
  car.highlight = &highlight;
  car.frontLeft = &front_left;
  car.frontRight = &front_right;
  car.rearLeft = &rear_left;
  car.rearRight = &rear_right;
  car.carlights = lights;
  car.carCanvas = &overlay;
  car.hornClip = std::string(clips::kHorn);
  car.parkPrice = data.parkPrice;
  car.defaultSpeed = data.defaultSpeed;
}

}  // namespace

Template MakeCarTemplate(const CarTemplateData& data) {
  // The data is captured by value because the recipe runs later, when the caller's reference may
  // be gone.
  return Template{data.name, [data](GameObject& root) { BuildCar(root, data); }};
}

}  // namespace parklot::area
