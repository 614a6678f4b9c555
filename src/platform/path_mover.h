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
// straight run along it, reached over turns no tighter than the radius.
//
// A car with a `Footprint` drives on a route laid out before it sets off (drive_route.h): of
// the ways it can take (backing out further or on another arc, pulling forward first, lining
// up later) it picks the first that stays on the ground and meets no car standing on it, and
// then drives that route exactly. While every way that fits is shut it waits. Where no way
// fits, the ways that stray least off the ground count as fitting; a way that strays further
// it takes only where the cars it waits for wait for it in turn. It holds the ground ahead of
// it before driving onto it (footprint.h): enough to stop in, and never a stop on ground
// another car's route still needs, so it holds a crossing whole or waits before it. Ground
// held by another car, or covered by one, it waits for, for as long as it takes. Two cars can
// therefore never drive into each other.
//
// A drive may begin with a lead-in (`SetLeadIn`): poses the car backs through in a set time,
// eased in, as a car backs out of a stall; it starts once the lead-in and the ground past it
// are held, and is then driven without a stop.
//
// A drive that does not end standing, to a target with an `ArriveAlong`, takes a way that ends
// on a straight run along the target's facing where one fits.

#include "platform/drive_route.h"
#include "platform/footprint.h"
#include "platform/navigation.h"
#include "platform/notification.h"
#include "platform/object.h"
#include "platform/path_follower.h"
#include "platform/turning_path.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <memory_resource>
#include <span>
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
  float pivotBack = 0;            // how far behind its origin a car turns about (its back axle)
  bool standsAtEnd = true;        // false: the drive ends where the car leaves the scene

  Notification<> OnTargetReached;

  bool reachedEndOfPath() const { return arrived_; }
  // Signed: below 0 while backing up.
  float speed() const;
  float remainingDistance() const;
  const std::vector<glm::vec3>& path() const { return follower_.corners(); }
  bool waiting() const { return waiting_; }
  // The car whose ground it waits for; nullptr also while it waits for something that does not drive.
  const PathMover* givingWayTo() const { return giving_way_to_; }
  // The route of the drive under way, for a car with a footprint; empty before it is planned.
  const std::vector<RoutePoint>& route() const { return route_; }
  // The next drive first backs through `points` (the car's own pose first) in `seconds`.
  void SetLeadIn(std::span<const RoutePoint> points, float seconds);

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnSwitchedOff() override;
  void OnDestroyed() override;

 private:
  void Plan(const glm::vec3& goal);
  // The corners of a drive from `from` to the goal, as the follower takes them; `reverseTo`
  // as for PathFollower::Follow. `fixed` says the plan is made from where the car stands.
  std::vector<glm::vec3> Corners(const GroundPose& from, float y, const glm::vec3& goal, float runLength,
                                 std::size_t& reverseTo, bool& fixed) const;
  // What Corners reads of the scene, read first on the thread that plans: the corners of the
  // ways in are laid out on the job pool's threads, which must not touch the scene.
  struct CornerScene {
    NavMesh* mesh = nullptr;
    bool target = false;
    float targetHeading = 0;
    glm::vec3 targetForward{0};
  };
  CornerScene SceneForCorners() const;
  // The same from what was read, with the lining-up turns joining the lanes `joinRadii` back.
  // They are laid out in a list this thread keeps, and hold until its next call on the thread.
  const std::vector<glm::vec3>& Corners(const CornerScene& lot, float joinRadii, const GroundPose& from, float y,
                                        const glm::vec3& goal, float runLength, std::size_t& reverseTo,
                                        bool& fixed) const;
  // Lays out the route to `goal` for a car with a footprint.
  void PlanRoute(const glm::vec3& goal);
  // Sets the drive off when nothing standing is on its way; false while it waits for that.
  bool MaySetOff();
  // Takes more of the ground ahead, as far as it may and needs at `speed`.
  void HoldAhead(float speed);
  // Picks among the ways of the drive the first that fits the lot as it is now; true when it
  // changed the route.
  bool ChooseWay();
  // Traces a way laid out but not yet driven in thought.
  void Trace(DriveCandidate& way) const;
  // Traces the way at `from` and the next few untraced ones, on the shared job pool.
  void TraceAhead(std::size_t from) const;
  static constexpr std::size_t kMostTraceBatch = 8;
  std::uint64_t TraceKey(const DriveCandidate& way) const;
  // Drives and measures a way (`known`: its drive as traced before); touches nothing shared
  // but what DriveArea's measures allow from several threads.
  void TraceWay(DriveCandidate& way, const DriveArea* area, const std::pmr::vector<RoutePoint>* known) const;
  // The stalls and bays a traced way passes over (DriveCandidate::enters).
  const std::pmr::vector<int>& EntersOf(DriveCandidate& way) const;
  // A car that stands on the way, or one under way that will end up standing on it; nullptr
  // when the way is free.
  const Footprint* WayShut(const DriveCandidate& way) const;
  // Ends a parking route on the stall's line and facing, where it comes nearest `goal`.
  void EndInStall(std::pmr::vector<RoutePoint>& route, glm::vec2 goal, float heading) const;
  // Appends the ground the car covers from each point of `route` to the next (the last: where
  // it stands), and when asked each rectangle's forward axis and half diagonal.
  void Covers(std::span<const RoutePoint> route, std::vector<GroundRect>& out) const;
  void Covers(std::span<const RoutePoint> route, std::pmr::vector<GroundRect>& out,
              std::pmr::vector<glm::vec3>& axes) const;
  void ApplyRoute();
  // True when another car covers, holds or claims `area`, or drives toward it.
  bool Busy(const GroundRect& rect) const;
  void DriveRoute(float dt);
  void DropRoute();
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
  Footprint* footprint_ = nullptr;
  std::vector<RoutePoint> route_;
  std::vector<float> corner_speed_;  // the fastest the car takes each point of the route
  float along_ = 0;                  // how far along the route it is
  // The first point past `cusp_from_` where the route changes between forward and back
  // (route_.size(): none), while `cusp_kept_`.
  bool cusp_kept_ = false;
  std::size_t cusp_from_ = 0;
  std::size_t cusp_next_ = 0;
  float route_speed_ = 0;
  DriveWays* ways_ = nullptr;
  DriveWays local_ways_;  // without a drive area to keep them
  std::size_t way_ = 0;
  glm::vec2 start_at_{0};
  float lead_planned_ = 0;
  int waited_frames_ = 0;
  int start_checks_ = 0;
  int hold_checks_ = 0;
  // Scratch of HoldAhead and MaySetOff, per other car: where it stands, and whether the run of
  // the route being tested may meet it at all.
  struct Near {
    GroundShape now;
    bool earlier = false;  // its route was laid out first
    bool blocks = false;
    bool wants = false;
    std::size_t wants_from = 0;  // the part of its route the run may cross
    std::size_t wants_to = 0;
    // Where its route was last found to cross this one: looked at first next time.
    std::size_t crossed = 0;
  };
  std::vector<Near> near_;
  // The cars standing on the ways that fit, while it waits for one of them to be free.
  std::vector<const Footprint*> waits_for_;
  // True when `car` is a car waiting to set off that waits for `whom`, itself or by way of
  // the cars it waits for, within `depth` steps.
  static bool WaitsFor(const Footprint* car, const Footprint* whom, int depth);
  std::vector<RoutePoint> lead_in_;
  std::vector<RoutePoint> lead_planning_;  // the lead-in a plan under way takes: its room is kept
  float lead_seconds_ = 0;
  float lead_length_ = 0;  // of the route under way: its timed start
  float lead_time_ = 0;
};

}  // namespace parklot
