/*
 * Keeps a trigger volume joined to the scene's `PhysicsWorld`: it tries quietly when switched on,
 * then at each step until a world is found, logging the first failed step.
 */
#include "platform/physics_trigger.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"

namespace parklot {

TriggerVolume::Bullet::Bullet(const glm::vec3& size, const glm::vec3& offset) : shape(size, offset) {
  object.setCollisionShape(&shape.compound);
  // Bullet still finds overlaps for such an object but pushes nothing apart. The flag also makes
  // `hasContactResponse` false, which is how wheel rays pass through triggers.
  object.setCollisionFlags(object.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

TriggerVolume::TriggerVolume() = default;
TriggerVolume::~TriggerVolume() = default;

void TriggerVolume::OnSwitchedOn() { TryJoin(false); }
void TriggerVolume::OnPhysicsStep() { TryJoin(true); }

void TriggerVolume::OnSwitchedOff() {
  if (world_) world_->Leave(*this, true);
}

void TriggerVolume::OnDestroyed() {
  if (world_) world_->Leave(*this, false);
}

void TriggerVolume::TryJoin(bool report) {
  if (world_) return;
  if (PhysicsWorld* world = PhysicsWorld::Find(scene())) {
    world->Join(*this);
  } else if (report && !reported_missing_world_) {
    reported_missing_world_ = true;
    log::Error("TriggerVolume on '{}': the scene has no active PhysicsWorld, so nothing is ever inside",
               gameObject().name());
  }
}

}  // namespace parklot
