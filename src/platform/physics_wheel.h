#pragma once
// A wheel of a car: a ray from its mount point down to the ground, with a spring and damper,
// a motor, a brake and a steering angle. The wheels of one `RigidBody` (the nearest one at or
// above the wheel's object) form that body's raycast vehicle.
//
// The wheel's object is the mount point; the wheel hangs up to `suspensionDistance` below it,
// and rolls along the body's forward axis (its local z) about its local x. The wheel itself
// has no mass: motor and brake act on the body through the tyre's contact with the ground.
// Settings and orders are read at every physics step; `rpm`, `grounded` and `worldPose`
// tell what the last step did. The mount point is taken where the wheel's object is when the
// body's set of wheels changes (a wheel switched on or off) or its centre of mass moves.

#include "platform/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace parklot {

class RigidBody;

struct WheelPose {
  glm::vec3 position{0};           // the wheel's centre
  glm::quat rotation{1, 0, 0, 0};  // the body's, turned by steering and rolling
};

class WheelCollider : public Component {
 public:
  float radius = 0.35f;
  float suspensionDistance = 0.3f;  // how far the wheel may hang below its mount point
  float suspensionSpring = 35000;   // newtons per metre of compression
  float suspensionDamper = 4500;    // newton seconds per metre
  float grip = 2;                   // the most the tyre pushes, as a multiple of its load

  // Orders. Positive motor torque drives forward. A brake at least as strong as the motor
  // wins and holds the wheel with what is left of it; a weaker one only takes off motor.
  float motorTorque = 0;  // newton metres
  float brakeTorque = 0;  // newton metres; negative counts as 0
  float steerAngle = 0;   // degrees; positive turns right (clockwise seen from above)

  // The vehicle is simulated in sub-steps of the physics step: `stepsBelow` of them while
  // the body is slower than `speedThreshold` (units per second), else `stepsAbove`. The
  // world takes the most that any wheel asks for; counts are kept within 1 to 100.
  void SetSubSteps(float speedThreshold, int stepsBelow, int stepsAbove);
  int SubStepsAt(float speed) const;

  // Revolutions per minute over the last physics step; positive rolling forward.
  float rpm() const { return rpm_; }
  bool grounded() const { return grounded_; }
  // Before the first step: hanging fully out, straight ahead.
  WheelPose worldPose() const;

  RigidBody* body() const { return body_; }

 protected:
  void OnSwitchedOn() override;
  void OnSwitchedOff() override;
  void OnPhysicsStep() override;
  void OnDestroyed() override;

 private:
  friend class PhysicsWorld;
  friend class RigidBody;

  // A wheel made before its body mounts at its first physics step.
  void TryMount(bool report);

  RigidBody* body_ = nullptr;
  bool reported_missing_body_ = false;
  int index_ = -1;  // in the body's vehicle, while it has one
  bool posed_ = false;
  WheelPose pose_;
  float rpm_ = 0;
  bool grounded_ = false;
  float spin_ = 0;  // radians rolled so far; kept when the vehicle is made again
  float sub_step_speed_ = 0;
  int steps_below_ = 1;
  int steps_above_ = 1;
};

}  // namespace parklot
