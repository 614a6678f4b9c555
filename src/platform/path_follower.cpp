#include "platform/path_follower.h"

#include "platform/navigation.h"
#include "platform/object.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace parklot {
namespace {

constexpr float kStill = 1e-5f;
constexpr float kTrackingMargin = 0.8f;

float WrapDegrees(float degrees) {
  degrees += 180.0f;
  // Most angles already lie within one turn, which fmod would hand back as they are.
  if (!(degrees >= 0.0f && degrees < 360.0f)) degrees = std::fmod(degrees, 360.0f);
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

void PathFollower::Follow(std::span<const glm::vec3> corners, std::size_t reverseTo) {
  // Copied into the list it keeps, so a new plan reuses its room.
  corners_.assign(corners.begin(), corners.end());
  // Lengths from each corner to the end, so the distance left costs nothing however long the path.
  legs_.assign(corners_.size(), 0.0f);
  for (std::size_t i = 1; i < corners_.size(); ++i) legs_[i] = glm::distance(corners_[i - 1], corners_[i]);
  after_.assign(corners_.size(), 0.0f);
  for (std::size_t i = corners_.size(); i-- > 1;) after_[i - 1] = after_[i] + legs_[i];
  // The way each leg runs, which every step's look ahead needs.
  units_.assign(corners_.size(), glm::vec3(0));
  for (std::size_t i = 1; i < corners_.size(); ++i) {
    if (legs_[i] > kStill) units_[i] = (corners_[i] - corners_[i - 1]) / legs_[i];
  }
  last_way_ = {0, 0, 1};
  for (std::size_t i = corners_.size(); i-- > 1;) {
    if (legs_[i] > kStill) {
      last_way_ = glm::normalize(corners_[i] - corners_[i - 1]);
      break;
    }
  }
  next_ = corners_.size() > 1 ? 1 : 0;
  reverse_end_ = reverseTo;
}

void PathFollower::Clear() {
  corners_.clear();
  after_.clear();
  legs_.clear();
  units_.clear();
  next_ = 0;
  speed_ = 0;
  reversing_ = false;
}

float PathFollower::RemainingDistance(const glm::vec3& position) const {
  if (!hasPath()) return 0;
  return glm::distance(position, corners_[next_]) + after_[next_];
}

void PathFollower::Advance(GameObject& object, float dt, const DriveSettings& drive) {
  if (dt <= 0) return;
  if (drive.turnRadius > 0) {
    DrivePose pose{object.position(), object.rotation()};
    Steer(pose, dt, drive);
    object.SetPosition(pose.position);
    object.SetRotation(pose.rotation);
    yield_ = -1;
    return;
  }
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

void PathFollower::Advance(DrivePose& pose, float dt, const DriveSettings& drive) {
  if (dt <= 0 || drive.turnRadius <= 0) return;
  Steer(pose, dt, drive);
  yield_ = -1;
}

glm::vec3 PathFollower::PointAhead(const glm::vec3& position, float distance) const {
  return AheadFrom(NearestOnLeg(position), distance);
}

PathFollower::OnLeg PathFollower::NearestOnLeg(const glm::vec3& position) const {
  const glm::vec3& to = corners_[next_];
  glm::vec3 at = to;
  if (next_ > 0) {
    // The leg's length and way were worked out when the path was taken.
    const float leg_length = legs_[next_];
    if (leg_length > kStill) {
      const glm::vec3& from = corners_[next_ - 1];
      const float along = std::clamp(glm::dot(position - from, units_[next_]), 0.0f, leg_length);
      at = from + units_[next_] * along;
    }
  } else {
    // The first leg runs from wherever the car stands.
    glm::vec3 leg = to - position;
    const float leg_length = glm::length(leg);
    if (leg_length > kStill) {
      leg /= leg_length;
      const float along = std::clamp(glm::dot(position - position, leg), 0.0f, leg_length);
      at = position + leg * along;
    }
  }
  return {at, glm::distance(at, to)};
}

glm::vec3 PathFollower::AheadFrom(OnLeg from, float distance) const {
  // Along the path; past the end, on along the last leg.
  glm::vec3 at = from.at;
  float length = from.left;
  for (std::size_t i = next_; i < corners_.size();) {
    if (length >= distance) return at + (corners_[i] - at) / length * distance;
    distance -= length;
    at = corners_[i];
    // Past the first, each leg starts at the corner before it: its length is kept.
    if (++i < corners_.size()) length = legs_[i];
  }
  return at + last_way_ * distance;
}

float PathFollower::HeadingOf(const glm::quat& rotation) {
  // Bit for bit, so a kept heading serves only the very rotation it was worked out from.
  if (!heading_kept_ || std::memcmp(&rotation, &kept_rotation_, sizeof rotation) != 0) {
    kept_rotation_ = rotation;
    kept_heading_ = HeadingDegrees(rotation * glm::vec3(0, 0, 1));
    heading_kept_ = true;
  }
  return kept_heading_;
}

void PathFollower::Steer(DrivePose& pose, float dt, const DriveSettings& drive) {
  // Turns below this are steering noise, not a reason to back up.
  constexpr float kReverseFrom = glm::radians(40.0f);
  constexpr float kReverseUntil = glm::radians(8.0f);
  constexpr float kReverseMost = 6;
  constexpr float kReverseSpeed = 2;

  glm::vec3 position = pose.position;
  // Corners behind the car count as passed, so a car off the line does not turn back for one.
  while (next_ < corners_.size()) {
    const glm::vec3& c = corners_[next_];
    const glm::vec3 leg = c - (next_ > 0 ? corners_[next_ - 1] : position);
    const glm::vec2 flat{position.x - c.x, position.z - c.z};
    const bool passed = glm::length(flat) < 0.3f ||
                        ((next_ > 0 ? legs_[next_] : glm::length(leg)) > kStill && glm::dot(position - c, leg) >= 0);
    if (!passed) break;
    if (next_ == reverse_end_) speed_ = 0;  // the planned reverse leg is done: stop, then forward
    ++next_;
  }
  if (!hasPath()) {
    speed_ = 0;
    reversing_ = false;
    return;
  }

  // A planned reverse leg is steered as if the car's back were its front.
  const bool planned_back = next_ <= reverse_end_;
  const float heading = glm::radians(HeadingOf(pose.rotation)) + (planned_back ? glm::pi<float>() : 0.0f);
  const auto angle_to = [&](const glm::vec3& point) {
    const glm::vec3 d = point - position;
    if (glm::length(glm::vec2(d.x, d.z)) < kStill) return 0.0f;
    return glm::radians(WrapDegrees(glm::degrees(std::atan2(d.x, d.z) - heading)));
  };

  const float look = std::clamp(0.3f * speed_ + 0.8f, 0.8f, 3.0f);
  // Both looks ahead start from the same point of the leg.
  OnLeg nearest;
  if (!planned_back) nearest = NearestOnLeg(position);
  const float alpha = angle_to(planned_back ? PointOnLeg(position, look) : AheadFrom(nearest, look));
  if (!planned_back && !reversing_ && speed_ < 0.05f && std::abs(alpha) > kReverseFrom) {
    reversing_ = true;
    reversed_ = 0;
  }
  if (reversing_ && (std::abs(alpha) < kReverseUntil || reversed_ >= kReverseMost)) {
    reversing_ = false;
    speed_ = 0;
  }
  const bool backing = planned_back || reversing_;

  float remaining = RemainingDistance(position);
  if (planned_back) remaining = glm::distance(position, corners_[reverse_end_]) + LegsBetween(next_, reverse_end_);
  float top = std::max(drive.maxSpeed, 0.0f);
  if (backing) {
    top = std::min(top, kReverseSpeed);
  } else {
    // The corner a little further on decides how fast to take it.
    const float preview = look + speed_ * speed_ / (2 * std::max(drive.acceleration, 1.0f));
    const float bend = std::abs(angle_to(AheadFrom(nearest, preview)));
    const float curvature = std::max(2 * std::sin(std::min(bend, glm::half_pi<float>())) / preview, 1e-3f);
    top = std::min(top, std::max(std::sqrt(drive.cornerGrip / curvature), 1.0f));
  }
  if (yield_ >= 0) top = std::min(top, yield_);
  float goal = top;
  if (drive.acceleration > 0 && !reversing_) goal = std::min(goal, std::sqrt(2 * drive.acceleration * remaining));
  if (drive.acceleration > 0) {
    // Brakes twice as hard as it speeds up, as a car does.
    speed_ = goal > speed_ ? std::min(goal, speed_ + drive.acceleration * dt)
                           : std::max(goal, speed_ - 2 * drive.acceleration * dt);
  } else {
    speed_ = goal;
  }
  // Creeps on at the end of a reverse leg rather than stopping a hair short of its corner.
  if (planned_back) speed_ = std::max(speed_, 0.3f);

  // A little tighter than the radius paths are planned with, so the car keeps to the planned
  // turns instead of drifting wide of them.
  const float max_curvature = 1 / (kTrackingMargin * drive.turnRadius);
  float curvature = std::clamp(2 * std::sin(alpha) / look, -max_curvature, max_curvature);
  float step = speed_ * dt;
  if (reversing_) {
    // Backing up with the wheels turned the other way swings the nose toward the path.
    curvature = (alpha > 0 ? -1.0f : 1.0f) * max_curvature;
    step = -step;
    reversed_ += speed_ * dt;
  }
  // `heading` already faces backwards on a planned reverse leg: the car moves along it.
  const float turn = curvature * step;
  const float mid = heading + turn * 0.5f;
  position += glm::vec3(std::sin(mid), 0, std::cos(mid)) * step;
  pose.position = position;
  pose.rotation = glm::angleAxis(turn, glm::vec3(0, 1, 0)) * pose.rotation;
}

float PathFollower::LegsBetween(std::size_t from, std::size_t to) const {
  if (to < corners_.size() && from <= to) return after_[from] - after_[to];
  float total = 0;
  for (std::size_t i = from + 1; i <= to && i < corners_.size(); ++i) total += legs_[i];
  return total;
}

glm::vec3 PathFollower::PointOnLeg(const glm::vec3& position, float distance) const {
  // Like PointAhead, but past the end of the reverse leg it runs on along that leg.
  const float left = glm::distance(position, corners_[reverse_end_]) + LegsBetween(next_, reverse_end_);
  if (distance <= left) return PointAhead(position, distance);
  const glm::vec3& end = corners_[reverse_end_];
  const glm::vec3 before = reverse_end_ > 0 ? corners_[reverse_end_ - 1] : position;
  const glm::vec3 d = end - before;
  const float length = glm::length(d);
  return length > kStill ? end + d / length * (distance - left) : end;
}

std::vector<glm::vec3> PlanDrive(const NavMesh* mesh, const glm::vec3& from, const glm::vec3& goal, int areaMask) {
  std::vector<glm::vec3> corners;
  PlanDrive(mesh, from, goal, areaMask, corners);
  return corners;
}

bool PlanDrive(const NavMesh* mesh, const glm::vec3& from, const glm::vec3& goal, int areaMask,
               std::vector<glm::vec3>& corners) {
  if (!mesh) {
    corners.assign({from, goal});
    return true;
  }
  if (mesh->CalculatePath(from, goal, areaMask, corners) != NavPathStatus::Failed) return true;
  corners.clear();
  return false;
}

}  // namespace parklot
