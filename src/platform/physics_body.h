#pragma once
// Bodies of the physics world: a `RigidBody` moves its object by the simulation (or, when
// kinematic, is moved by it); a `StaticCollider` is fixed ground or a wall. Both collide as a
// box in their object's space (a static collider may also be an endless plane); the object's
// scale is ignored, sizes are world units. They join the scene's `PhysicsWorld` when switched
// on and leave it when switched off or destroyed; changed settings count from the next step.

#include "platform/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace parklot {

class PhysicsWorld;
class WheelCollider;

class RigidBody : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  float mass = 1;            // kilograms, more than 0
  bool isKinematic = false;  // follows its object's transform and pushes dynamic bodies
  glm::vec3 shapeCenter{0};  // the box, in the object's space
  glm::vec3 shapeSize{1, 1, 1};
  float friction = 0.5f;
  float linearDamping = 0;  // fraction of the speed lost per second
  float angularDamping = 0.05f;

  // In the object's space; until set, the centre of the box.
  glm::vec3 centerOfMass() const { return center_of_mass_.value_or(shapeCenter); }
  void SetCenterOfMass(const glm::vec3& local);

  // Of the centre of mass, in world units per second.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  // Radians per second about the world axes.
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& velocity);

  bool simulated() const { return world_ != nullptr; }
  // The wheels mounted on this body, in the order they joined.
  const std::vector<WheelCollider*>& wheels() const { return wheels_; }

 protected:
  void OnSwitchedOn() override;
  void OnSwitchedOff() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  friend class PhysicsWorld;
  friend class WheelCollider;
  struct Bullet;

  // A body made before its scene's world joins it at its first physics step.
  void TryJoin(bool report);
  void Leave();
  void Mount(WheelCollider& wheel);
  void Unmount(WheelCollider& wheel);

  // What the Bullet body was made with; when the settings differ, it is made again.
  struct Made {
    float mass = 0;
    bool kinematic = false;
    glm::vec3 center{0};
    glm::vec3 size{0};
  };

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<Bullet> bullet_;
  Made made_;
  std::optional<glm::vec3> center_of_mass_;
  std::vector<WheelCollider*> wheels_;
  bool wheels_changed_ = false;
  bool reported_missing_world_ = false;
  // Where the world last put the object; a different pose means a script moved it.
  glm::vec3 synced_position_{0};
  glm::quat synced_rotation_{1, 0, 0, 0};
  glm::vec3 pending_velocity_{0};
  glm::vec3 pending_angular_velocity_{0};
};

enum class StaticShape { Box, Plane };

class StaticCollider : public Component {
 public:
  StaticCollider();
  ~StaticCollider() override;

  // A plane runs through the object's position and faces the object's up: endless ground.
  StaticShape shape = StaticShape::Box;
  glm::vec3 center{0};  // a box's centre, in the object's space
  glm::vec3 size{1, 1, 1};
  float friction = 0.8f;

 protected:
  void OnSwitchedOn() override;
  void OnSwitchedOff() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  friend class PhysicsWorld;
  struct Bullet;

  void TryJoin(bool report);
  void Leave();

  struct Made {
    StaticShape shape = StaticShape::Box;
    glm::vec3 center{0};
    glm::vec3 size{0};
  };

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<Bullet> bullet_;
  Made made_;
  bool reported_missing_world_ = false;
  glm::vec3 synced_position_{0};
  glm::quat synced_rotation_{1, 0, 0, 0};
};

}  // namespace parklot
