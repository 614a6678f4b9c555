#include "platform/nav_agent.h"

#include "platform/host.h"

namespace parklot {

bool NavAgent::SetDestination(const glm::vec3& point) {
  destination_ = point;
  std::vector<glm::vec3> corners = PlanDrive(FindNavMesh(scene()), gameObject().position(), point, areaMask);
  if (corners.empty()) {
    follower_.Clear();
    return false;
  }
  follower_.Follow(std::move(corners));
  return true;
}

void NavAgent::OnFrame() {
  const Time& time = host().time();
  // A frame missed while switched off or disabled: the drive starts again from rest.
  if (last_frame_ + 1 != time.frameCount) follower_.Halt();
  last_frame_ = time.frameCount;
  if (!follower_.hasPath()) return;
  follower_.Advance(gameObject(), time.deltaTime, DriveSettings{speed, acceleration, turnSpeed});
  if (follower_.RemainingDistance(gameObject().position()) <= stoppingDistance) follower_.Clear();
}

}  // namespace parklot
