#pragma once
// A trigger volume: a box in its object's space that pushes nothing and tells who is inside.
// After every simulation step it raises `OnEnter` with the object of each body or static
// collider that began to overlap it, and `OnLeave` with each that stopped; a collider that is
// switched off or destroyed while inside leaves at that moment, and switching the volume off
// makes everything inside leave. A volume ignores the body it rides on (the nearest
// `RigidBody` at or above its object). Within one step, leaves come before enters, each in the
// order the objects were made.
//
// Listeners on other objects must leave before this object is destroyed.

#include "platform/notification.h"
#include "platform/object.h"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace parklot {

class PhysicsWorld;

class TriggerVolume : public Component {
 public:
  TriggerVolume();
  ~TriggerVolume() override;

  glm::vec3 center{0};
  glm::vec3 size{1, 1, 1};

  Notification<GameObject&> OnEnter;
  Notification<GameObject&> OnLeave;

  // The objects inside, in the order they entered.
  const std::vector<GameObject*>& inside() const { return inside_; }

 protected:
  void OnSwitchedOn() override;
  void OnSwitchedOff() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  friend class PhysicsWorld;
  struct Bullet;

  // A volume made before its scene's world joins it at its first physics step.
  void TryJoin(bool report);

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<Bullet> bullet_;
  glm::vec3 made_center_{0};  // what the Bullet shape was made with
  glm::vec3 made_size_{0};
  std::vector<GameObject*> inside_;
  bool reported_missing_world_ = false;
};

}  // namespace parklot
