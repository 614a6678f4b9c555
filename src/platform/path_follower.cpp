#include "platform/path_follower.h"

#include "platform/navigation.h"
#include "platform/object.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace parklot {
namespace {

constexpr float kStill = 1e-5f;

float WrapDegrees(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

// Forward is +z and a positive turn about y is clockwise from above, so the heading of a
// direction is atan2(x, z).
float HeadingDegrees(const glm::vec3& direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

void TurnToward(GameObject& object, const glm::vec3& direction, float max_degrees) {
  if (!(max_degrees > 0)) return;
  const glm::vec3 forward = object.forward();
  if (glm::length(glm::vec2(forward.x, forward.z)) < kStill) return;
  const float turn = WrapDegrees(HeadingDegrees(direction) - HeadingDegrees(forward));
  const float step = std::clamp(turn, -max_degrees, max_degrees);
  if (step == 0) return;
  // About the world's up axis, so any tilt of the object stays as it is.
  object.SetRotation(glm::angleAxis(glm::radians(step), glm::vec3(0, 1, 0)) * object.rotation());
}

}  // namespace

void PathFollower::Follow(std::vector<glm::vec3> corners) {
  corners_ = std::move(corners);
  next_ = corners_.size() > 1 ? 1 : 0;
}

void PathFollower::Clear() {
  corners_.clear();
  next_ = 0;
  speed_ = 0;
}

float PathFollower::RemainingDistance(const glm::vec3& position) const {
  if (!hasPath()) return 0;
  float total = glm::distance(position, corners_[next_]);
  for (std::size_t i = next_ + 1; i < corners_.size(); ++i) total += glm::distance(corners_[i - 1], corners_[i]);
  return total;
}

void PathFollower::Advance(GameObject& object, float dt, const DriveSettings& drive) {
  if (dt <= 0) return;
  glm::vec3 position = object.position();
  const float remaining = RemainingDistance(position);
  if (remaining <= 0) {
    speed_ = 0;
    return;
  }
  const float top = std::max(drive.maxSpeed, 0.0f);
  if (drive.acceleration > 0) {
    // The fastest speed from which the car still stops at the end within its acceleration.
    const float braking = std::sqrt(2 * drive.acceleration * remaining);
    speed_ = std::min({speed_ + drive.acceleration * dt, top, braking});
  } else {
    speed_ = top;
  }

  float left = speed_ * dt;
  glm::vec3 heading{0};
  while (left > 0 && next_ < corners_.size()) {
    const glm::vec3 to_corner = corners_[next_] - position;
    const float length = glm::length(to_corner);
    if (length > kStill) heading = to_corner / length;
    if (length <= left) {
      position = corners_[next_];
      left -= length;
      ++next_;
    } else {
      position += to_corner / length * left;
      left = 0;
    }
  }
  object.SetPosition(position);
  if (!hasPath()) speed_ = 0;
  if (glm::length(glm::vec2(heading.x, heading.z)) > kStill) TurnToward(object, heading, drive.turnSpeed * dt);
}

std::vector<glm::vec3> PlanDrive(const NavMesh* mesh, const glm::vec3& from, const glm::vec3& goal, int areaMask) {
  if (!mesh) return {from, goal};
  NavPath path = mesh->CalculatePath(from, goal, areaMask);
  return path.found() ? std::move(path.corners) : std::vector<glm::vec3>{};
}

}  // namespace parklot
