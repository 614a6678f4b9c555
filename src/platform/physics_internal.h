#pragma once
// The Bullet objects behind the physics components. Only the physics sources include this,
// so Bullet's headers stay out of the rest of the game.

#include "platform/physics.h"

#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>

namespace parklot::physics_detail {

inline btVector3 ToBullet(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBullet(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat FromBullet(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
inline btTransform ToBullet(const glm::vec3& position, const glm::quat& rotation) {
  return btTransform(ToBullet(rotation), ToBullet(position));
}

// A box, offset in its owner's space, as Bullet wants it: a compound with one child.
struct OffsetBox {
  OffsetBox(const glm::vec3& size, const glm::vec3& offset);
  btBoxShape box;
  btCompoundShape compound{false, 1};
};

// The wheels' rays see every collider that pushes back, except the car's own body.
class ChassisRaycaster : public btVehicleRaycaster {
 public:
  ChassisRaycaster(btCollisionWorld& world, const btCollisionObject& chassis) : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& world_;
  const btCollisionObject& chassis_;
};

}  // namespace parklot::physics_detail

namespace parklot {

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

struct RigidBody::Bullet {
  Bullet(const glm::vec3& size, const glm::vec3& offset, float mass);
  physics_detail::OffsetBox shape;
  btRigidBody body;
  // A kinematic body glides over each step from where it was to where its object is now.
  btTransform glideFrom = btTransform::getIdentity();
  btTransform glideTo = btTransform::getIdentity();
  // Made again whenever the wheels change; the raycaster lives as long as its vehicle.
  std::unique_ptr<physics_detail::ChassisRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

struct StaticCollider::Bullet {
  Bullet(StaticShape kind, const glm::vec3& size, const glm::vec3& offset);
  std::unique_ptr<btStaticPlaneShape> plane;
  std::unique_ptr<physics_detail::OffsetBox> box;
  std::unique_ptr<btRigidBody> body;
};

struct TriggerVolume::Bullet {
  Bullet(const glm::vec3& size, const glm::vec3& offset);
  physics_detail::OffsetBox shape;
  btCollisionObject object;
};

}  // namespace parklot
