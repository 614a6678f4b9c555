#include "platform/path_mover.h"

#include "platform/host.h"
#include "platform/path_destination.h"

#include <glm/geometric.hpp>

namespace parklot {

float PathMover::remainingDistance() const { return follower_.RemainingDistance(gameObject().position()); }

void PathMover::Plan(const glm::vec3& goal) {
  const glm::vec3 from = gameObject().position();
  std::vector<glm::vec3> corners = PlanDrive(FindNavMesh(scene()), from, goal, areaMask);
  if (corners.empty()) corners = {from, goal};
  follower_.Follow(std::move(corners));
  planned_ = true;
  planned_goal_ = goal;
  since_plan_ = 0;
}

void PathMover::OnFrame() {
  const Time& time = host().time();
  // A frame missed while switched off or disabled: the drive starts again from rest.
  const bool resumed = last_frame_ + 1 != time.frameCount;
  last_frame_ = time.frameCount;
  if (resumed) {
    follower_.Halt();
    planned_ = false;
  }

  if (!destination_) destination_ = gameObject().GetComponent<PathDestination>();
  if (!destination_) return;
  if (destination_->target.orders() != order_) {
    order_ = destination_->target.orders();
    arrived_ = false;
    planned_ = false;
    follower_.Clear();
  }

  GameObject* target = destination_->target.get();
  if (!target || target->isDestroyed()) {
    follower_.Clear();
    return;
  }
  if (!canMove) {
    follower_.Halt();
    return;
  }
  if (arrived_ || time.deltaTime <= 0) return;

  since_plan_ += time.deltaTime;
  const glm::vec3 goal = target->position();
  if (!planned_ || since_plan_ >= replanInterval || glm::distance(goal, planned_goal_) > replanDistance) Plan(goal);
  follower_.Advance(gameObject(), time.deltaTime, DriveSettings{maxSpeed, acceleration, turnSpeed});

  if (follower_.RemainingDistance(gameObject().position()) <= arrivalDistance) {
    arrived_ = true;
    follower_.Halt();
    OnTargetReached.Raise();
  }
}

}  // namespace parklot
