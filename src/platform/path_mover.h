#pragma once
// The path-finding mover the cars drive with. While it is enabled, `canMove` is set and the
// `PathDestination` on the same object has a target, it plans over the scene's navigation
// mesh to the target's current position, drives along the corners at up to `maxSpeed` in game
// time and turns the object to face the way it goes. It plans again every `replanInterval`
// seconds and whenever the target has moved more than `replanDistance` from where it was
// planned to. Without a mesh in the scene, or when the mesh has no path, it drives straight at
// the target, so a car always gets where it was sent.
//
// `OnTargetReached` is raised once per order (see path_destination.h), when the end of the
// path is within `arrivalDistance`, and only at the end of a frame in which the mover drove
// toward that order's target; the mover then stands still until it gets a new order.
// Listeners on other objects must leave before this object is destroyed.
//
// With a `turnRadius` it drives like a car (see path_follower.h). With an `alignRun` as well,
// the drive ends lined up with the target's own facing: the last `alignRun` units are a
// straight run along it, reached over turns no tighter than the radius. With a `Footprint`
// on its object it gives way: it slows and waits while the ground just ahead of it is
// covered by another footprint, unless that one is itself waiting for this car; after a few
// seconds of waiting it drives on, so cars never stand locked for good.

#include "platform/footprint.h"
#include "platform/navigation.h"
#include "platform/notification.h"
#include "platform/object.h"
#include "platform/path_follower.h"
#include "platform/turning_path.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace parklot {

class PathDestination;

class PathMover : public Component {
 public:
  float maxSpeed = 4;             // units per second
  bool canMove = true;
  float acceleration = 8;         // units per second squared
  float turnSpeed = 360;          // degrees per second
  float arrivalDistance = 0.2f;   // how close to the end of the path counts as there
  float replanInterval = 0.5f;    // seconds of game time
  float replanDistance = 0.5f;    // how far the target may move before a new plan
  int areaMask = NavMesh::kAllAreas;
  float turnRadius = 0;           // 0: turns on the spot toward where it goes
  float alignRun = 0;             // 0: the drive ends facing however it arrives

  Notification<> OnTargetReached;

  bool reachedEndOfPath() const { return arrived_; }
  float speed() const { return follower_.speed(); }
  float remainingDistance() const;
  const std::vector<glm::vec3>& path() const { return follower_.corners(); }
  bool waiting() const { return waiting_; }
  // The car whose ground it waits for; nullptr also while it waits for something that does not drive.
  const PathMover* givingWayTo() const { return giving_way_to_; }

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnSwitchedOff() override;
  void OnDestroyed() override;

 private:
  void Plan(const glm::vec3& goal);
  void GiveWay();
  void ShowPath();

  PathDestination* destination_ = nullptr;
  PathFollower follower_;
  std::uint64_t order_ = 0;  // the destination's order this drive follows
  bool arrived_ = false;
  bool planned_ = false;
  glm::vec3 planned_goal_{0};
  float since_plan_ = 0;
  std::int64_t last_frame_ = -1;
  bool plan_fixed_ = false;  // the lining-up drive is planned from the car itself: keep it
  const PathMover* giving_way_to_ = nullptr;
  bool waiting_ = false;
  float waited_ = 0;
  bool blocked_ = false;
  std::vector<GroundRect> sweep_;  // kept between frames: the ground ahead, without allocating
  // Kept between plans for the same reason.
  std::vector<glm::vec3> plan_corners_;
  std::vector<glm::vec3> plan_lanes_;
  TurningPath plan_turns_;
  TurningPath plan_best_;
  std::vector<glm::vec2> plan_backing_;
  std::vector<glm::vec2> plan_best_back_;
};

}  // namespace parklot
