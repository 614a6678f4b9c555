/*
 * Mounts each wheel on the nearest `RigidBody` at or above its object, retrying at every physics
 * step while it has none, and answers for its sub-steps and pose.
 */
#include "platform/physics_wheel.h"

#include "platform/log.h"
#include "platform/physics_body.h"

#include <algorithm>

namespace parklot {
namespace {

constexpr int kMostSubSteps = 100;

}  // namespace

void WheelCollider::SetSubSteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  sub_step_speed_ = speedThreshold;
  steps_below_ = std::clamp(stepsBelow, 1, kMostSubSteps);
  steps_above_ = std::clamp(stepsAbove, 1, kMostSubSteps);
}

// A speed equal to the threshold takes the upper count: after `SetSubSteps(5, 12, 15)`, 4.9 gives
// 12 and 5 gives 15.
int WheelCollider::SubStepsAt(float speed) const { return speed < sub_step_speed_ ? steps_below_ : steps_above_; }

WheelPose WheelCollider::worldPose() const {
  if (posed_) return pose_;
  const GameObject& mount = gameObject();
  // With the mount upright at height 1 and a distance of 0.3, the wheel hangs at 0.7; a negative
  // distance counts as 0.
  return WheelPose{mount.position() - mount.up() * std::max(suspensionDistance, 0.0f), mount.rotation()};
}

void WheelCollider::OnSwitchedOn() { TryMount(false); }
void WheelCollider::OnPhysicsStep() { TryMount(true); }

void WheelCollider::OnSwitchedOff() {
  // `body_` is already null if the body was destroyed first.
  if (body_) body_->Unmount(*this);
  body_ = nullptr;
}

void WheelCollider::OnDestroyed() { OnSwitchedOff(); }

void WheelCollider::TryMount(bool report) {
  if (body_) return;
  if (RigidBody* body = gameObject().GetComponentInParent<RigidBody>()) {
    body_ = body;
    body_->Mount(*this);
  } else if (report && !reported_missing_body_) {
    reported_missing_body_ = true;
    log::Error("WheelCollider on '{}': no RigidBody on its object or above it, so the wheel drives nothing",
               gameObject().name());
  }
}

}  // namespace parklot
