/*
 * Keeps a Bullet world in step with the scene's bodies, static colliders, wheels and trigger
 * volumes. The components own their Bullet objects and this world lists them by raw pointer, so
 * joining and leaving must keep Bullet's world and those lists in agreement. One simulation runs
 * in a fixed order: changed settings, vehicles to rebuild, poses set by scripts, wheel orders, the
 * sub-steps, the results back onto the objects, and trigger reports last. Changes are found by
 * comparing each component with a copy of what it was last made or placed from (`made_`,
 * `synced_position_`, `synced_rotation_`).
 */
#include "platform/physics.h"

#include "platform/log.h"
#include "platform/physics_internal.h"
#include "platform/scene.h"
#include "platform/time.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace parklot {
namespace {

using physics_detail::FromBullet;
using physics_detail::ToBullet;

// The wheels' springs need a body to hold; no real load ever comes near this cap.
constexpr float kMostSuspensionForce = 1e7f;

btTransform Translation(const glm::vec3& offset) { return btTransform(btQuaternion::getIdentity(), ToBullet(offset)); }

// Bullet places a body by its centre of mass, the scene by the object's origin. With the centre at
// (0, 0.5, 0), an unturned object at y 2 gives a Bullet pose at y 2.5; turned upside down it gives
// 1.5. ReadBack undoes this shift.
btTransform CentreOfMassPose(const RigidBody& body) {
  const GameObject& object = body.gameObject();
  return ToBullet(object.position(), object.rotation()) * Translation(body.centerOfMass());
}

// Goes inside the clamps and not around them: std::max and std::clamp can pass a NaN through, and
// an infinite setting should take the fallback, not the limit.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Leaves `body.mass` as it was set. TakeSettings compares that raw value with the one recorded in
// Make, so a bad mass is logged when the body is made and not on every step.
float ValidMass(RigidBody& body) {
  if (std::isfinite(body.mass) && body.mass > 0) return body.mass;
  log::Error("RigidBody on '{}': mass {} is not more than 0; it weighs 1 instead", body.gameObject().name(), body.mass);
  return 1;
}

// The colliders a trigger volume overlaps, apart from the body it rides on.
struct Overlaps : btCollisionWorld::ContactResultCallback {
  Overlaps(const btCollisionObject& volume, const btCollisionObject* ridden) : volume_(&volume), ridden_(ridden) {}

  // Turns the ridden body down before any contact points are worked out. With `ridden_` null
  // nothing extra is left out.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == ridden_) return false;
    return ContactResultCallback::needsCollision(proxy);
  }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // Bullet also hands over pairs that are merely close, with a positive distance. Only touching
    // (0) or overlapping (below 0) counts as inside.
    if (point.getDistance() > 0) return 0;
    // The volume may come as either side of the pair. A pair can also give several contact points,
    // so the list is searched before an object is added.
    const btCollisionObject* other =
        a->getCollisionObject() == volume_ ? b->getCollisionObject() : a->getCollisionObject();
    auto* object = static_cast<GameObject*>(other->getUserPointer());
    if (object && std::find(found.begin(), found.end(), object) == found.end()) found.push_back(object);
    return 0;
  }

  const btCollisionObject* volume_;
  const btCollisionObject* ridden_;
  std::vector<GameObject*> found;
};

// Bit for bit, so that a setting left at NaN does not count as changed on every step.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool Same(const glm::vec3& a, const glm::vec3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }

bool Holds(const std::vector<GameObject*>& list, const GameObject* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

PhysicsWorld::PhysicsWorld() : bullet_(std::make_unique<Bullet>()) {
  bullet_->world.setGravity(btVector3(0, -9.81f, 0));
  // The last argument asks for the call before each internal step and not after it. `this` becomes
  // the world's user info, which BeforeSubStep casts back.
  bullet_->world.setInternalTickCallback(&PhysicsWorld::BeforeSubStep, this, true);
}

// The wheels push before the solver adds gravity, so a car at rest reads a velocity of 0
// (as an action after the step its springs' push would show up as speed).
void PhysicsWorld::BeforeSubStep(btDynamicsWorld* world, float sub_step) {
  auto* self = static_cast<PhysicsWorld*>(world->getWorldUserInfo());
  for (RigidBody* body : self->bodies_) {
    if (body->bullet_->vehicle) body->bullet_->vehicle->updateVehicle(sub_step);
  }
}

// The Bullet bodies belong to their components and may outlive this world, so they are taken out
// before `bullet_` goes. After OnDestroyed the lists are empty and this does nothing.
PhysicsWorld::~PhysicsWorld() { DetachEverything(); }

PhysicsWorld* PhysicsWorld::Find(const Scene& scene) { return scene.FindFirst<PhysicsWorld>(); }

glm::vec3 PhysicsWorld::gravity() const { return FromBullet(bullet_->world.getGravity()); }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  const btVector3 g = ToBullet(gravity);
  bullet_->world.setGravity(g);
  // Bullet hands each body the gravity of the moment it joined.
  for (RigidBody* body : bodies_) {
    // A kinematic body that turns dynamic later is added to the Bullet world anew by TakeSettings
    // and takes the gravity of that moment.
    if (!body->isKinematic) body->bullet_->body.setGravity(g);
  }
}

void PhysicsWorld::OnPhysicsStep() { Simulate(Time::kPhysicsStep); }

void PhysicsWorld::OnDestroyed() { DetachEverything(); }

void PhysicsWorld::Simulate(float dt) {
  // Written as a negation so that NaN is turned away too. ReadBack divides by `dt`, so 0 must not
  // get through.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Comes before the vehicles are rebuilt, because a body made anew here loses its vehicle and
  // sets `wheels_changed_`.
  TakeSettings();
  for (RigidBody* body : bodies_) {
    if (body->wheels_changed_) RebuildVehicle(*body);
  }
  TakeScriptPoses();
  const int steps = SubStepsWanted();
  const float sub_step = dt / static_cast<float>(steps);
  OrderWheels(sub_step);
  for (int i = 1; i <= steps; ++i) {
    // With 4 sub-steps the fractions are 0.25, 0.5, 0.75 and 1, so a kinematic body ends the step
    // exactly where its script put it.
    PlaceKinematicBodies(static_cast<float>(i) / static_cast<float>(steps));
    // With 0 as the most sub-steps, Bullet takes one step of exactly the length given and carries
    // no left-over time into the next call.
    bullet_->world.stepSimulation(sub_step, 0, sub_step);
  }
  last_sub_steps_ = steps;
  // Before the trigger reports, since volumes are placed by their objects' poses. The reports stay
  // last because their listeners may make components join or leave, which changes the lists walked
  // above.
  ReadBack(dt);
  ReportTriggers();
}

// Replaces `bullet_`, which destroys any earlier Bullet body, so that one must already be out of
// the Bullet world. The caller adds the new body.
void PhysicsWorld::Make(RigidBody& body) {
  body.made_ = {body.mass, body.isKinematic, body.shapeCenter, body.shapeSize};
  // A kinematic body's mass counts for nothing.
  const float mass = body.isKinematic ? 1.0f : ValidMass(body);
  // The shape is placed relative to the centre of mass: a shape centre at y 1 with the centre of
  // mass at y 0.4 puts the shape 0.6 above Bullet's origin.
  body.bullet_ = std::make_unique<RigidBody::Bullet>(body.shapeSize, body.shapeCenter - body.centerOfMass(), mass);
  btRigidBody& b = body.bullet_->body;
  if (body.isKinematic) {
    // Mass and flag are set before the body is added, because Bullet picks its default collision
    // group from them at that moment.
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  const btTransform pose = CentreOfMassPose(body);
  b.setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the distance between this pose and the current
  // one. Setting both keeps the first placement from counting as motion.
  b.setInterpolationWorldTransform(pose);
  body.bullet_->glideFrom = body.bullet_->glideTo = pose;
  // Small scenes: nothing sleeps, so a car at rest still answers its motor.
  b.setActivationState(DISABLE_DEACTIVATION);
  b.setUserPointer(&body.gameObject());
  // The new Bullet body has no vehicle yet; the next simulation builds it.
  body.wheels_changed_ = true;
}

void PhysicsWorld::Join(RigidBody& body) {
  Make(body);
  btRigidBody& b = body.bullet_->body;
  bullet_->world.addRigidBody(&b);
  if (!body.isKinematic) {
    b.setLinearVelocity(ToBullet(body.pending_velocity_));
    b.setAngularVelocity(ToBullet(body.pending_angular_velocity_));
  }
  // Cleared for a kinematic body as well, so a velocity left waiting is not applied at some later
  // join.
  body.pending_velocity_ = body.pending_angular_velocity_ = glm::vec3(0);
  // Records the pose the body was just made at, so that TakeScriptPoses does not take it for a
  // move by a script.
  body.synced_position_ = body.gameObject().position();
  body.synced_rotation_ = body.gameObject().rotation();
  body.world_ = this;
  bodies_.push_back(&body);
}

// The vehicle goes before the raycaster it points to. An index of -1 makes the wheel loops pass a
// wheel over. ColliderGone comes last, when the body is already off the lists, because it runs
// listeners.
void PhysicsWorld::Leave(RigidBody& body) {
  RigidBody::Bullet& b = *body.bullet_;
  b.vehicle.reset();
  b.raycaster.reset();
  for (WheelCollider* wheel : body.wheels_) wheel->index_ = -1;
  bullet_->world.removeRigidBody(&b.body);
  std::erase(bodies_, &body);
  body.world_ = nullptr;
  ColliderGone(body.gameObject());
}

// A static collider has no centre of mass to allow for, so its Bullet pose is the object's own.
// The pose is recorded here, so a collider made anew has already taken in any move.
void PhysicsWorld::Make(StaticCollider& collider) {
  collider.made_ = {collider.shape, collider.center, collider.size};
  collider.bullet_ = std::make_unique<StaticCollider::Bullet>(collider.shape, collider.size, collider.center);
  btRigidBody& b = *collider.bullet_->body;
  const GameObject& object = collider.gameObject();
  b.setWorldTransform(ToBullet(object.position(), object.rotation()));
  b.setUserPointer(&collider.gameObject());
  collider.synced_position_ = object.position();
  collider.synced_rotation_ = object.rotation();
}

void PhysicsWorld::Join(StaticCollider& collider) {
  Make(collider);
  bullet_->world.addRigidBody(collider.bullet_->body.get());
  collider.world_ = this;
  statics_.push_back(&collider);
}

void PhysicsWorld::Leave(StaticCollider& collider) {
  bullet_->world.removeRigidBody(collider.bullet_->body.get());
  std::erase(statics_, &collider);
  collider.world_ = nullptr;
  ColliderGone(collider.gameObject());
}

// The probe is never added to the Bullet world, so nothing collides with it. ReportTriggers places
// it and tests it for contacts.
void PhysicsWorld::Make(TriggerVolume& volume) {
  volume.made_center_ = volume.center;
  volume.made_size_ = volume.size;
  volume.bullet_ = std::make_unique<TriggerVolume::Bullet>(volume.size, volume.center);
}

void PhysicsWorld::Join(TriggerVolume& volume) {
  Make(volume);
  // Starts empty, so objects already within the volume are reported as entering after the next
  // simulation.
  volume.inside_.clear();
  volume.world_ = this;
  triggers_.push_back(&volume);
}

// The volume is off `triggers_` and its list is emptied before the first listener runs, so a
// listener finds it already gone and no leave is told twice. With `report` false the objects are
// dropped silently.
void PhysicsWorld::Leave(TriggerVolume& volume, bool report) {
  std::erase(triggers_, &volume);
  volume.world_ = nullptr;
  std::vector<GameObject*> inside;
  inside.swap(volume.inside_);
  if (!report) return;
  for (GameObject* object : inside) volume.OnLeave.Raise(*object);
}

void PhysicsWorld::ColliderGone(GameObject& object) {
  // Walks a copy, since a listener may switch a volume off and so shorten `triggers_`. A volume
  // that left that way holds nothing any more and is passed over.
  const std::vector<TriggerVolume*> volumes = triggers_;
  for (TriggerVolume* volume : volumes) {
    if (!Holds(volume->inside_, &object)) continue;
    std::erase(volume->inside_, &object);
    volume->OnLeave.Raise(object);
  }
}

// Does not go through Leave, which would erase from the lists being walked and raise OnLeave. Here
// no listener is told.
void PhysicsWorld::DetachEverything() {
  for (RigidBody* body : bodies_) {
    RigidBody::Bullet& b = *body->bullet_;
    b.vehicle.reset();
    b.raycaster.reset();
    for (WheelCollider* wheel : body->wheels_) wheel->index_ = -1;
    bullet_->world.removeRigidBody(&b.body);
    body->world_ = nullptr;
  }
  for (StaticCollider* collider : statics_) {
    bullet_->world.removeRigidBody(collider->bullet_->body.get());
    collider->world_ = nullptr;
  }
  for (TriggerVolume* volume : triggers_) {
    volume->world_ = nullptr;
    volume->inside_.clear();
  }
  bodies_.clear();
  statics_.clear();
  triggers_.clear();
}

// Mass, kind and shape are built into the Bullet object, so a change there means making it anew.
// Friction and damping can be set on a live body and are simply handed over on every step.
void PhysicsWorld::TakeSettings() {
  for (RigidBody* body : bodies_) {
    const RigidBody::Made& made = body->made_;
    if (!Same(made.mass, body->mass) || made.kinematic != body->isKinematic || !Same(made.center, body->shapeCenter) ||
        !Same(made.size, body->shapeSize)) {
      btRigidBody& old = body->bullet_->body;
      // Read before Make destroys the old body, so that a car whose mass or shape is changed while
      // it drives keeps its motion.
      const btVector3 velocity = old.getLinearVelocity();
      const btVector3 spin = old.getAngularVelocity();
      bullet_->world.removeRigidBody(&old);
      Make(*body);
      bullet_->world.addRigidBody(&body->bullet_->body);
      if (!body->isKinematic) {
        body->bullet_->body.setLinearVelocity(velocity);
        body->bullet_->body.setAngularVelocity(spin);
      }
    }
    btRigidBody& b = body->bullet_->body;
    b.setFriction(FiniteOr(body->friction, 0.5f));
    b.setDamping(std::clamp(FiniteOr(body->linearDamping, 0), 0.0f, 1.0f),
                 std::clamp(FiniteOr(body->angularDamping, 0), 0.0f, 1.0f));
  }
  for (StaticCollider* collider : statics_) {
    const StaticCollider::Made& made = collider->made_;
    if (made.shape != collider->shape || !Same(made.center, collider->center) || !Same(made.size, collider->size)) {
      bullet_->world.removeRigidBody(collider->bullet_->body.get());
      Make(*collider);
      bullet_->world.addRigidBody(collider->bullet_->body.get());
    }
    collider->bullet_->body->setFriction(FiniteOr(collider->friction, 0.8f));
  }
  for (TriggerVolume* volume : triggers_) {
    // `inside_` is kept, so a resized or shifted volume reports only the objects the change
    // brought in or left out.
    if (!Same(volume->center, volume->made_center_) || !Same(volume->size, volume->made_size_)) Make(*volume);
  }
}

// A body without wheels, or a kinematic one, ends up without a vehicle. OrderWheels relies on
// that: it divides by the inverse mass, which is 0 for a kinematic body.
void PhysicsWorld::RebuildVehicle(RigidBody& body) {
  body.wheels_changed_ = false;
  RigidBody::Bullet& b = *body.bullet_;
  b.vehicle.reset();
  b.raycaster.reset();
  for (WheelCollider* wheel : body.wheels_) wheel->index_ = -1;
  if (body.wheels_.empty() || body.isKinematic) return;

  b.raycaster = std::make_unique<physics_detail::ChassisRaycaster>(bullet_->world, b.body);
  // These defaults only fill the wheels in for now; OrderWheels overwrites the spring, damper,
  // travel, force cap and grip before the first sub-step.
  const btRaycastVehicle::btVehicleTuning tuning;
  b.vehicle = std::make_unique<btRaycastVehicle>(tuning, &b.body, b.raycaster.get());
  // Right, up and forward as axis indices: x, y and z.
  b.vehicle->setCoordinateSystem(0, 1, 2);
  const GameObject& chassis = body.gameObject();
  const glm::quat to_chassis = glm::inverse(chassis.rotation());
  for (std::size_t i = 0; i < body.wheels_.size(); ++i) {
    WheelCollider& wheel = *body.wheels_[i];
    // The mount in the chassis's own axes, from its centre of mass. For an unturned chassis at
    // (10, 0, 0) with its centre at (0, 0.5, 0), a wheel at (11, 0.3, 2) mounts at (1, -0.2, 2).
    // It is measured only here, so moving the wheel's object has no effect until the next rebuild.
    const glm::vec3 mount = to_chassis * (wheel.gameObject().position() - chassis.position()) - body.centerOfMass();
    // Axle along -x, so that the wheels roll along +z with y up.
    btWheelInfo& info =
        b.vehicle->addWheel(ToBullet(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            std::max(wheel.suspensionDistance, 0.0f), std::max(wheel.radius, 0.01f), tuning, false);
    // Carries the roll angle over. Starting from 0 would make ReadBack see the difference as
    // rolling and report a false rpm.
    info.m_rotation = wheel.spin_;
    wheel.index_ = static_cast<int>(i);
  }
}

void PhysicsWorld::TakeScriptPoses() {
  for (RigidBody* body : bodies_) {
    RigidBody::Bullet& b = *body->bullet_;
    if (body->isKinematic) {
      // The glide starts where the body stands in Bullet, which is where the last one ended, and
      // PlaceKinematicBodies spreads it over the sub-steps.
      b.glideFrom = b.body.getWorldTransform();
      b.glideTo = CentreOfMassPose(*body);
      continue;
    }
    const GameObject& object = body->gameObject();
    // An exact comparison works because ReadBack stores the very values the object returns; a
    // difference means something else has moved it. The body is then put there at once and keeps
    // its velocity.
    if (object.position() == body->synced_position_ && object.rotation() == body->synced_rotation_) continue;
    const btTransform pose = CentreOfMassPose(*body);
    b.body.setWorldTransform(pose);
    b.body.setInterpolationWorldTransform(pose);
  }
  for (StaticCollider* collider : statics_) {
    const GameObject& object = collider->gameObject();
    if (object.position() == collider->synced_position_ && object.rotation() == collider->synced_rotation_) continue;
    collider->bullet_->body->setWorldTransform(ToBullet(object.position(), object.rotation()));
    collider->synced_position_ = object.position();
    collider->synced_rotation_ = object.rotation();
  }
}

// The whole world takes the finest division any wheel asks for: if wheels want 1, 3 and 5
// sub-steps, all bodies run 5. Bodies without a vehicle have no say, and 1 is the least.
int PhysicsWorld::SubStepsWanted() const {
  int steps = 1;
  for (const RigidBody* body : bodies_) {
    if (!body->bullet_->vehicle) continue;
    const float speed = body->bullet_->body.getLinearVelocity().length();
    for (const WheelCollider* wheel : body->wheels_) steps = std::max(steps, wheel->SubStepsAt(speed));
  }
  return steps;
}

void PhysicsWorld::OrderWheels(float sub_step) {
  for (RigidBody* body : bodies_) {
    btRaycastVehicle* vehicle = body->bullet_->vehicle.get();
    if (!vehicle) continue;
    // Taken from Bullet and not from `body.mass`, so it is the mass in force even where ValidMass
    // replaced the setting.
    const float mass = 1.0f / body->bullet_->body.getInvMass();
    for (WheelCollider* wheel : body->wheels_) {
      if (wheel->index_ < 0) continue;
      btWheelInfo& info = vehicle->getWheelInfo(wheel->index_);
      // Kept above 0 because the torques below are divided by it.
      const float radius = std::max(FiniteOr(wheel->radius, 0.35f), 0.01f);
      const float travel = std::max(FiniteOr(wheel->suspensionDistance, 0), 0.0f);
      info.m_wheelsRadius = radius;
      info.m_suspensionRestLength1 = travel;
      info.m_maxSuspensionTravelCm = travel * 100;
      // Bullet's suspension works per unit of chassis mass.
      info.m_suspensionStiffness = std::max(FiniteOr(wheel->suspensionSpring, 0), 0.0f) / mass;
      info.m_wheelsDampingCompression = info.m_wheelsDampingRelaxation =
          std::max(FiniteOr(wheel->suspensionDamper, 0), 0.0f) / mass;
      info.m_maxSuspensionForce = kMostSuspensionForce;
      info.m_frictionSlip = std::max(FiniteOr(wheel->grip, 0), 0.0f);
      info.m_steering = glm::radians(FiniteOr(wheel->steerAngle, 0));

      // Bullet drops the brake while the motor pushes, so the two meet here as one torque.
      const float motor = FiniteOr(wheel->motorTorque, 0);
      const float brake = std::max(FiniteOr(wheel->brakeTorque, 0), 0.0f);
      // Bullet takes the motor as a force but the brake as an impulse per step, hence the sub-step
      // in the brake only. Brake 300 against motor 100 at radius 0.5 and a sub-step of 0.01 gives
      // 200 / 0.5 * 0.01 = 4. Motor -300 against brake 100 gives a force of -400: the brake
      // weakens the motor without turning it round.
      if (brake > 0 && brake >= std::abs(motor)) {
        info.m_engineForce = 0;
        info.m_brake = (brake - std::abs(motor)) / radius * sub_step;
      } else {
        info.m_engineForce = std::copysign(std::abs(motor) - brake, motor) / radius;
        info.m_brake = 0;
      }
    }
  }
}

// Moving in parts, and not in one jump, lets Bullet give the body a matching velocity in each
// sub-step, with which it pushes what it meets.
void PhysicsWorld::PlaceKinematicBodies(float fraction) {
  for (RigidBody* body : bodies_) {
    if (!body->isKinematic) continue;
    RigidBody::Bullet& b = *body->bullet_;
    const btVector3 origin = b.glideFrom.getOrigin().lerp(b.glideTo.getOrigin(), fraction);
    const btQuaternion rotation = b.glideFrom.getRotation().slerp(b.glideTo.getRotation(), fraction);
    b.body.setWorldTransform(btTransform(rotation, origin));
  }
}

void PhysicsWorld::ReadBack(float dt) {
  for (RigidBody* body : bodies_) {
    RigidBody::Bullet& b = *body->bullet_;
    GameObject& object = body->gameObject();
    const btTransform& pose = b.body.getWorldTransform();
    const glm::quat rotation = glm::normalize(FromBullet(pose.getRotation()));
    // Only dynamic objects are moved; a kinematic object's pose belongs to its script. The
    // position takes the centre of mass off again, turned with the body, as the reverse of
    // CentreOfMassPose.
    if (!body->isKinematic) {
      object.SetRotation(rotation);
      object.SetPosition(FromBullet(pose.getOrigin()) - rotation * body->centerOfMass());
    }
    // Read back from the object and not from Bullet's pose, so that rounding on the way in cannot
    // pass for a script's move on the next step.
    body->synced_position_ = object.position();
    body->synced_rotation_ = object.rotation();
    if (!b.vehicle) continue;

    for (WheelCollider* wheel : body->wheels_) {
      if (wheel->index_ < 0) continue;
      btWheelInfo& info = b.vehicle->getWheelInfo(wheel->index_);
      // The roll over all sub-steps together. About 0.628 radians in 0.02 seconds is 31.4 radians
      // a second, or 5 turns a second: 300 rpm.
      const float rolled = info.m_rotation - wheel->spin_;
      wheel->rpm_ = rolled / dt / glm::two_pi<float>() * 60.0f;
      // Kept within one turn, so a long drive does not wear away the float's precision.
      info.m_rotation = std::remainder(info.m_rotation, glm::two_pi<float>());
      // The wrapped angle goes into both Bullet and `spin_`; if only one had it, the next
      // difference could be a whole turn out.
      wheel->spin_ = info.m_rotation;
      wheel->grounded_ = info.m_raycastInfo.m_isInContact;
      // Worked out from the pose after the step, since the vehicle was last updated before the
      // solver moved the body. The wheel hangs below its mount by the current length of the
      // suspension.
      const btVector3 centre = pose(info.m_chassisConnectionPointCS) +
                               pose.getBasis() * info.m_wheelDirectionCS * info.m_raycastInfo.m_suspensionLength;
      wheel->pose_.position = FromBullet(centre);
      // Read from right to left: the wheel rolls about its axle, is then steered about the upright
      // axis, and last turned with the chassis.
      wheel->pose_.rotation = rotation * glm::angleAxis(info.m_steering, glm::vec3(0, 1, 0)) *
                              glm::angleAxis(wheel->spin_, glm::vec3(1, 0, 0));
      wheel->posed_ = true;
    }
  }
}

// Finds the changes of all volumes first, while no listener can interfere, and only then tells
// them: all leaves, then all enters.
void PhysicsWorld::ReportTriggers() {
  struct Change {
    TriggerVolume* volume;
    GameObject* object;
  };
  std::vector<Change> leaves;
  std::vector<Change> enters;
  // Sorting by id makes the order of reports independent of the order in which Bullet finds the
  // contacts.
  const auto by_age = [](const GameObject* a, const GameObject* b) { return a->id() < b->id(); };
  for (TriggerVolume* volume : triggers_) {
    btCollisionObject& probe = volume->bullet_->object;
    const GameObject& object = volume->gameObject();
    probe.setWorldTransform(ToBullet(object.position(), object.rotation()));
    const RigidBody* ridden = object.GetComponentInParent<RigidBody>();
    // A volume mounted on a car must not report that car, so the body found on its object or above
    // it is left out while it is simulated.
    const btCollisionObject* ridden_body = ridden && ridden->simulated() ? &ridden->bullet_->body : nullptr;
    Overlaps overlaps(probe, ridden_body);
    bullet_->world.contactTest(&probe, overlaps);

    std::vector<GameObject*> gone;
    for (GameObject* inside : volume->inside_) {
      if (!Holds(overlaps.found, inside)) gone.push_back(inside);
    }
    std::vector<GameObject*> come;
    for (GameObject* found : overlaps.found) {
      if (!Holds(volume->inside_, found)) come.push_back(found);
    }
    std::sort(gone.begin(), gone.end(), by_age);
    std::sort(come.begin(), come.end(), by_age);
    for (GameObject* g : gone) {
      std::erase(volume->inside_, g);
      leaves.push_back({volume, g});
    }
    for (GameObject* c : come) enters.push_back({volume, c});
  }
  // Listeners may switch volumes or colliders off, which reports their leaves at once. So an
  // object counts as inside only once its enter is told, and an enter undone by then is not.
  for (const Change& c : leaves) c.volume->OnLeave.Raise(*c.object);
  const auto still_here = [this](const TriggerVolume* volume) {
    return std::find(triggers_.begin(), triggers_.end(), volume) != triggers_.end();
  };
  for (const Change& c : enters) {
    // The volume is looked up by its pointer alone before anything is read through it, as an
    // earlier listener may have taken it out of the world.
    if (!still_here(c.volume) || !c.object->activeInHierarchy() || Holds(c.volume->inside_, c.object)) continue;
    // Added before the listener runs: if that listener switches the object's collider off,
    // ColliderGone finds it here and tells the matching leave.
    c.volume->inside_.push_back(c.object);
    c.volume->OnEnter.Raise(*c.object);
  }
}

}  // namespace parklot
