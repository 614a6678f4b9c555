#pragma once
// Rigid-body physics on Bullet. A scene that wants physics holds one `PhysicsWorld`; bodies,
// static colliders, wheels and trigger volumes (physics_body.h, physics_wheel.h,
// physics_trigger.h) join the first active world of their scene when switched on.
//
// The world simulates in the host's fixed physics steps, as its own physics-step callback:
// it takes the poses scripts gave to objects since the last step (kinematic bodies glide
// there over the step, other bodies are put there), simulates, moves the objects of dynamic
// bodies, updates the wheels and reports trigger volumes' enters and leaves. Physics-step
// callbacks run in the order their components were made: one made after the world sees this
// step's results, one made before sees the last step's; either way, what it orders (motor
// torque, velocities) acts in the next simulation. Bodies never sleep (scenes are small), so
// one at rest answers a push at once.

#include "platform/object.h"
#include "platform/physics_body.h"
#include "platform/physics_trigger.h"
#include "platform/physics_wheel.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

class btDynamicsWorld;

namespace parklot {

class Scene;

class PhysicsWorld : public Component {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The scene's first active world, or nullptr.
  static PhysicsWorld* Find(const Scene& scene);

  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& gravity);

  // Advances the simulation by `dt` seconds; the world's physics step calls it with the
  // host's fixed step.
  void Simulate(float dt);

  // How many sub-steps the last simulation took.
  int lastSubSteps() const { return last_sub_steps_; }

 protected:
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  friend class RigidBody;
  friend class StaticCollider;
  friend class TriggerVolume;
  struct Bullet;

  void Join(RigidBody& body);
  void Leave(RigidBody& body);
  void Join(StaticCollider& collider);
  void Leave(StaticCollider& collider);
  void Join(TriggerVolume& volume);
  void Leave(TriggerVolume& volume, bool report);
  // Every volume that holds the object lets it leave.
  void ColliderGone(GameObject& object);
  void DetachEverything();

  void Make(RigidBody& body);
  void Make(StaticCollider& collider);
  void Make(TriggerVolume& volume);
  void TakeSettings();
  void RebuildVehicle(RigidBody& body);
  static void BeforeSubStep(btDynamicsWorld* world, float sub_step);
  void TakeScriptPoses();
  int SubStepsWanted() const;
  void OrderWheels(float sub_step);
  void PlaceKinematicBodies(float fraction);
  void ReadBack(float dt);
  void ReportTriggers();

  std::unique_ptr<Bullet> bullet_;
  std::vector<RigidBody*> bodies_;
  std::vector<StaticCollider*> statics_;
  std::vector<TriggerVolume*> triggers_;
  int last_sub_steps_ = 0;
};

}  // namespace parklot
