// One physics step of a lot with driving cars: each a tonne on four raycast wheels, cruising
// at about 100 rpm with its wheels asking for 12 sub-steps at that speed, on endless ground.

#include "platform/host.h"
#include "platform/physics.h"

#include <benchmark/benchmark.h>

#include <array>

namespace parklot {
namespace {

struct Cruise : Component {
  std::array<WheelCollider*, 4> wheels{};
  void OnPhysicsStep() override {
    for (WheelCollider* wheel : wheels) {
      wheel->SetSubSteps(5, 12, 15);
      wheel->motorTorque = wheel->rpm() < 100 ? 300.0f : 0.0f;
    }
  }
};

void MakeCar(Scene& scene, glm::vec3 at) {
  Scene::BuildBatch batch(scene);
  GameObject& root = scene.CreateObject("car");
  root.SetPosition(at);
  auto& body = root.AddComponent<RigidBody>();
  body.mass = 1000;
  body.shapeCenter = {0, 0.3f, 0};
  body.shapeSize = {1.8f, 0.6f, 4};
  body.SetCenterOfMass(glm::vec3(0));
  auto& cruise = root.AddComponent<Cruise>();
  const std::array<glm::vec3, 4> mounts{{{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}}};
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    GameObject& mount = scene.CreateObject("wheel", &root);
    mount.SetLocalPosition(mounts[i]);
    cruise.wheels[i] = &mount.AddComponent<WheelCollider>();
  }
}

void BM_PhysicsStepCars(benchmark::State& state) {
  Host host(Host::Config{});
  Scene& scene = host.scene();
  PhysicsWorld& world = scene.CreateObject("physics").AddComponent<PhysicsWorld>();
  scene.CreateObject("ground").AddComponent<StaticCollider>().shape = StaticShape::Plane;
  const int cars = static_cast<int>(state.range(0));
  for (int i = 0; i < cars; ++i) MakeCar(scene, {static_cast<float>(i % 8) * 5, 0.58f, static_cast<float>(i / 8) * 8});
  // Up to cruising speed first, so the steps measured are the steady ones.
  for (int i = 0; i < 100; ++i) host.Step(Time::kPhysicsStep);
  for (auto _ : state) host.Step(Time::kPhysicsStep);
  state.counters["sub_steps"] = world.lastSubSteps();
}
BENCHMARK(BM_PhysicsStepCars)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace parklot
