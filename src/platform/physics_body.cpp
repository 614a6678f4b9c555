/*
 * Ties moving bodies and fixed colliders to the scene's `PhysicsWorld` and builds the Bullet
 * shapes and bodies behind them. Both kinds try to join quietly when switched on and try again at
 * each physics step, where a missing world is logged. `world_` decides where a rigid body's
 * velocity lives: in the pending fields before it joins, in the Bullet body afterwards. Wheels
 * register through `Mount` and `Unmount`, which raise `wheels_changed_` because the vehicle built
 * from them is then out of date.
 */
#include "platform/physics_body.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace parklot {
namespace {

using physics_detail::ToBullet;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The box's inertia about the centre of mass, `offset` away from the box's centre.
btVector3 InertiaOf(const btBoxShape& box, float mass, const glm::vec3& offset) {
  btVector3 inertia(0, 0, 0);
  box.calculateLocalInertia(mass, inertia);
  const glm::vec3 d2 = offset * offset;
  // Parallel axis theorem: shifting an axis by a distance adds mass times that distance squared.
  // With 1000 kg and an offset of (0, 0.5, 0), x and z each gain 250 and y gains nothing.
  inertia += btVector3(d2.y + d2.z, d2.x + d2.z, d2.x + d2.y) * mass;
  return inertia;
}

}  // namespace

RigidBody::Bullet::Bullet(const glm::vec3& size, const glm::vec3& offset, float mass)
    : shape(size, offset), body(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &shape.compound)) {
  body.setMassProps(mass, InertiaOf(shape.box, mass, offset));
  body.updateInertiaTensor();
}

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

void RigidBody::SetCenterOfMass(const glm::vec3& local) {
  if (!Finite(local)) {
    log::Error("RigidBody on '{}': centre of mass ({}, {}, {}) is not a number; kept the old one", gameObject().name(),
               local.x, local.y, local.z);
    return;
  }
  center_of_mass_ = local;
  if (!bullet_ || !world_) return;
  // The body's own origin is its centre of mass: move the box against it and keep the object still.
  const glm::vec3 offset = shapeCenter - local;
  btTransform child;
  child.setIdentity();
  child.setOrigin(ToBullet(offset));
  bullet_->shape.compound.updateChildTransform(0, child, true);
  if (!isKinematic) {
    const float m = 1.0f / bullet_->body.getInvMass();
    bullet_->body.setMassProps(m, InertiaOf(bullet_->shape.box, m, offset));
    bullet_->body.updateInertiaTensor();
  }
  // The body sits at the object's pose shifted by `local`: an unrotated object at (10, 0, 0) with
  // `local` (0, -0.5, 0) puts the body at (10, -0.5, 0).
  const btTransform pose = ToBullet(gameObject().position(), gameObject().rotation()) *
                           btTransform(btQuaternion::getIdentity(), ToBullet(local));
  bullet_->body.setWorldTransform(pose);
  // Bullet works out a kinematic body's velocity from the gap between these two transforms, so
  // both are set; otherwise the shift would read as motion.
  bullet_->body.setInterpolationWorldTransform(pose);
  wheels_changed_ = true;
}

glm::vec3 RigidBody::velocity() const {
  return world_ ? physics_detail::FromBullet(bullet_->body.getLinearVelocity()) : pending_velocity_;
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
  if (!Finite(velocity)) return;
  if (!world_) {
    pending_velocity_ = velocity;
    return;
  }
  bullet_->body.setLinearVelocity(ToBullet(velocity));
  // Bullet lets resting bodies sleep, and setting a velocity alone does not wake them.
  bullet_->body.activate(true);
}

glm::vec3 RigidBody::angularVelocity() const {
  return world_ ? physics_detail::FromBullet(bullet_->body.getAngularVelocity()) : pending_angular_velocity_;
}

void RigidBody::SetAngularVelocity(const glm::vec3& velocity) {
  if (!Finite(velocity)) return;
  if (!world_) {
    pending_angular_velocity_ = velocity;
    return;
  }
  bullet_->body.setAngularVelocity(ToBullet(velocity));
  bullet_->body.activate(true);
}

void RigidBody::OnSwitchedOn() { TryJoin(false); }
void RigidBody::OnSwitchedOff() { Leave(); }
void RigidBody::OnPhysicsStep() { TryJoin(true); }

void RigidBody::OnDestroyed() {
  // The back pointers are cleared by hand because `Unmount` would erase from `wheels_` while this
  // loop walks it. A wheel switched off later then finds no body and skips its `Unmount` call.
  for (WheelCollider* wheel : wheels_) {
    wheel->body_ = nullptr;
    wheel->index_ = -1;
  }
  wheels_.clear();
  Leave();
}

void RigidBody::TryJoin(bool report) {
  if (world_) return;
  if (PhysicsWorld* world = PhysicsWorld::Find(scene())) {
    world->Join(*this);
  } else if (report && !reported_missing_world_) {
    // Set before logging so that the attempts at later steps do not repeat the message.
    reported_missing_world_ = true;
    log::Error("RigidBody on '{}': the scene has no active PhysicsWorld, so the body does not move",
               gameObject().name());
  }
}

void RigidBody::Leave() {
  if (world_) world_->Leave(*this);
}

void RigidBody::Mount(WheelCollider& wheel) {
  if (std::find(wheels_.begin(), wheels_.end(), &wheel) != wheels_.end()) return;
  wheels_.push_back(&wheel);
  wheels_changed_ = true;
}

// Leaves `wheel.body_` for the caller to clear.
void RigidBody::Unmount(WheelCollider& wheel) {
  std::erase(wheels_, &wheel);
  wheel.index_ = -1;
  wheels_changed_ = true;
}

StaticCollider::Bullet::Bullet(StaticShape kind, const glm::vec3& size, const glm::vec3& offset) {
  btCollisionShape* collision = nullptr;
  if (kind == StaticShape::Plane) {
    // Normal up and constant 0 put the plane through the body's own origin; `size` and `offset` do
    // not count here.
    plane = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    collision = plane.get();
  } else {
    box = std::make_unique<physics_detail::OffsetBox>(size, offset);
    collision = &box->compound;
  }
  // Mass 0 makes a body static in Bullet. The body only points at its shape, so `plane` or `box`
  // has to outlive it.
  body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, collision));
}

StaticCollider::StaticCollider() = default;
StaticCollider::~StaticCollider() = default;

void StaticCollider::OnSwitchedOn() { TryJoin(false); }
void StaticCollider::OnSwitchedOff() { Leave(); }
void StaticCollider::OnDestroyed() { Leave(); }
void StaticCollider::OnPhysicsStep() { TryJoin(true); }

void StaticCollider::TryJoin(bool report) {
  if (world_) return;
  if (PhysicsWorld* world = PhysicsWorld::Find(scene())) {
    world->Join(*this);
  } else if (report && !reported_missing_world_) {
    reported_missing_world_ = true;
    log::Error("StaticCollider on '{}': the scene has no active PhysicsWorld, so nothing collides with it",
               gameObject().name());
  }
}

void StaticCollider::Leave() {
  if (world_) world_->Leave(*this);
}

}  // namespace parklot
