/*
 * Builds the offset boxes that bodies and triggers collide with, and casts the wheels' rays. Sizes
 * and offsets are cleaned of non-finite values before Bullet sees them, and a ray's candidates are
 * filtered before the closest hit is kept.
 */
#include "platform/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace parklot::physics_detail {
namespace {

// Bullet keeps a collision margin inside every box; a box thinner than that would turn
// inside out.
constexpr float kSmallestHalfExtent = 0.05f;

// A size of 2 or -2 gives 1; 0.06 would give 0.03 and is raised to 0.05, which also stands in for
// NaN and infinity.
float HalfExtent(float size) {
  return std::isfinite(size) ? std::max(std::abs(size) * 0.5f, kSmallestHalfExtent) : kSmallestHalfExtent;
}

glm::vec3 FiniteOr(const glm::vec3& v, const glm::vec3& fallback) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : fallback;
}

// Skips the chassis the rays start in, and whatever takes no contact.
struct ClosestExceptChassis : btCollisionWorld::ClosestRayResultCallback {
  ClosestExceptChassis(const btVector3& from, const btVector3& to, const btCollisionObject& chassis)
      : ClosestRayResultCallback(from, to), chassis_(&chassis) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == chassis_ || !other->hasContactResponse()) return false;
    // The base class still applies Bullet's collision group and mask.
    return ClosestRayResultCallback::needsCollision(proxy);
  }

  const btCollisionObject* chassis_;
};

}  // namespace

OffsetBox::OffsetBox(const glm::vec3& size, const glm::vec3& offset)
    : box(btVector3(HalfExtent(size.x), HalfExtent(size.y), HalfExtent(size.z))) {
  btTransform local;
  local.setIdentity();
  local.setOrigin(ToBullet(FiniteOr(offset, glm::vec3(0))));
  // The compound keeps a pointer to `box`, so `box` must stay at its address while the compound is
  // in use.
  compound.addChildShape(local, &box);
}

void* ChassisRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  ClosestExceptChassis closest(from, to, chassis_);
  world_.rayTest(from, to, closest);
  if (!closest.hasHit()) return nullptr;
  result.m_hitPointInWorld = closest.m_hitPointWorld;
  result.m_hitNormalInWorld = closest.m_hitNormalWorld.normalized();
  // Share of the ray travelled: a hit 0.2 along a ray 0.8 long gives 0.25.
  result.m_distFraction = closest.m_closestHitFraction;
  return const_cast<btCollisionObject*>(closest.m_collisionObject);
}

}  // namespace parklot::physics_detail
