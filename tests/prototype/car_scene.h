#pragma once
// A flat lot for the free-driving car: a physics world (made first, so it simulates before
// the car decides in every physics step), endless ground, and a navigation mesh of three
// named areas side by side along z, x from -20 to 20. The road runs round a block that is no
// ground at all, so paths across the lot bend round it:
//
//   z  60 .. 80   "gravel"
//   z  40 .. 60   "grass"
//   z -20 .. 40   "road", without the block x -6 .. 6, z 8 .. 24
//
// The car is a tonne on four wheels, its mounts at its origin's height (it rests about 0.58
// above the ground), facing +z, with `carFront` 2 ahead and a sensor box just in front.

#include "platform/navigation.h"
#include "platform/physics.h"
#include "prototype/car_ai.h"
#include "prototype/sensor_manager.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace parklot::testing {

struct CarRig {
  CarAI* ai = nullptr;
  RigidBody* body = nullptr;
  std::array<WheelCollider*, 4> wheels{};  // front left, front right, back left, back right
  std::array<GameObject*, 4> models{};
  GameObject* front = nullptr;
  SensorManager* sensor = nullptr;
  TriggerVolume* volume = nullptr;

  GameObject& object() const { return ai->gameObject(); }
};

inline constexpr float kCarHeight = 0.58f;

class CarScene : public HostFixture {
 public:
  CarScene() {
    scene().CreateObject("physics").AddComponent<PhysicsWorld>();
    GameObject& ground = scene().CreateObject("ground");
    ground.AddComponent<StaticCollider>().shape = StaticShape::Plane;
    auto& navigation = scene().CreateObject("navigation").AddComponent<Navigation>();
    std::vector<NavArea> areas(3);
    areas[0].name = "road";
    areas[0].AddRectangle({-20, -20}, {20, 8}).AddRectangle({-20, 24}, {20, 40});
    areas[0].AddRectangle({-20, 8}, {-6, 24}).AddRectangle({6, 8}, {20, 24});
    areas[1].name = "grass";
    areas[1].AddRectangle({-20, 40}, {20, 60});
    areas[2].name = "gravel";
    areas[2].AddRectangle({-20, 60}, {20, 80});
    built = navigation.mesh.Build(areas);
    mesh = &navigation.mesh;
    log::TakeLines();
  }

  GameObject& Point(const std::string& name, glm::vec3 at) {
    GameObject& point = scene().CreateObject(name);
    point.SetPosition(at);
    return point;
  }

  // The car's wheels and models, front, sensor and all; the fields of its CarAI are the
  // scene's defaults until the test sets them before the first frame.
  CarRig MakeCar(glm::vec3 at = {0, kCarHeight, 0}) {
    Scene::BuildBatch batch(scene());
    GameObject& root = scene().CreateObject("car");
    root.SetPosition(at);
    CarRig car;
    car.body = &root.AddComponent<RigidBody>();
    car.body->mass = 1000;
    car.body->shapeCenter = {0, 0.3f, 0};
    car.body->shapeSize = {1.8f, 0.6f, 4};
    car.ai = &root.AddComponent<CarAI>();
    const std::array<glm::vec3, 4> mounts{{{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}}};
    for (std::size_t i = 0; i < mounts.size(); ++i) {
      GameObject& mount = scene().CreateObject("wheel collider", &root);
      mount.SetLocalPosition(mounts[i]);
      car.wheels[i] = &mount.AddComponent<WheelCollider>();
      car.models[i] = &scene().CreateObject("wheel model", &root);
    }
    car.front = &scene().CreateObject("front", &root);
    car.front->SetLocalPosition({0, 0, 2});
    GameObject& sensor = scene().CreateObject("sensor", &root);
    sensor.SetLocalPosition({0, 0, 3.2f});
    car.volume = &sensor.AddComponent<TriggerVolume>();
    car.volume->size = {2, 1, 2};
    car.sensor = &sensor.AddComponent<SensorManager>();
    car.sensor->tagName = "Pedestrian";

    CarAI& ai = *car.ai;
    ai.frontLeft = car.wheels[0];
    ai.frontRight = car.wheels[1];
    ai.backLeft = car.wheels[2];
    ai.backRight = car.wheels[3];
    ai.wheelFL = car.models[0];
    ai.wheelFR = car.models[1];
    ai.wheelBL = car.models[2];
    ai.wheelBR = car.models[3];
    ai.carFront = car.front;
    ai.NavMeshLayers = {"road"};
    return car;
  }

  // Frames of exactly one physics step each.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Frame(Time::kPhysicsStep);
  }

  bool built = false;
  NavMesh* mesh = nullptr;
};

}  // namespace parklot::testing
