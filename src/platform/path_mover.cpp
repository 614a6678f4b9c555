#include "platform/path_mover.h"

#include "platform/debug_draw.h"
#include "platform/footprint.h"
#include "platform/host.h"
#include "platform/path_destination.h"
#include "platform/scene.h"
#include "platform/turning_path.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>
#include <optional>

namespace parklot {
namespace {

constexpr glm::vec4 kPathColour{0.2f, 0.9f, 1.0f, 1};
constexpr glm::vec4 kWaitingColour{1.0f, 0.35f, 0.3f, 1};
// How far before the straight run the lining-up turns begin, in turning radii: enough for
// the turns to fit without a loop, little enough to stay in the lane the run starts from.
constexpr float kJoinRadii = 2.5f;
// Kept free ahead of a car beyond its stopping distance.
constexpr float kClearAhead = 0.6f;
constexpr float kSweepStep = 0.5f;
// Longest wait for the way ahead to clear, in seconds of game time.
constexpr float kMostWait = 4;
constexpr float kBackSwing = 0.4f;
// How far the car may back up to get into a tight stall, tried shortest first.
constexpr float kBackUps[] = {1.5f, 3, 4.5f};
// A point of a drive this close to the mesh counts as on the lanes.
constexpr float kOnGround = 0.3f;

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }

// The leg of a path that reaches `back` units before its end, and where on it.
struct PointBack {
  std::size_t leg = 0;  // the corner the point lies before
  glm::vec2 at{0};
  float heading = 0;
  bool found = false;
};

PointBack WalkBack(const std::vector<glm::vec3>& corners, float back) {
  PointBack out;
  for (std::size_t i = corners.size() - 1; i > 0; --i) {
    const glm::vec2 a = Flat(corners[i - 1]);
    const glm::vec2 b = Flat(corners[i]);
    const float length = glm::distance(a, b);
    if (length >= back && length > 1e-4f) {
      const glm::vec2 dir = (b - a) / length;
      out = {i, b - dir * back, glm::degrees(std::atan2(dir.x, dir.y)), true};
      return out;
    }
    back -= length;
  }
  return out;
}

}  // namespace

float PathMover::remainingDistance() const { return follower_.RemainingDistance(gameObject().position()); }

void PathMover::Plan(const glm::vec3& goal) {
  GameObject& self = gameObject();
  const glm::vec3 from = self.position();
  NavMesh* mesh = FindNavMesh(scene());
  planned_ = true;
  planned_goal_ = goal;
  since_plan_ = 0;
  // Every list below is one the mover keeps, so planning again reuses its room.
  std::vector<glm::vec3>& corners = plan_corners_;
  GameObject* target = destination_ ? destination_->target.get() : nullptr;
  if (!(alignRun > 0 && turnRadius > 0 && target)) {
    if (!PlanDrive(mesh, from, goal, areaMask, corners)) corners.assign({from, goal});
    follower_.Follow(corners);
    return;
  }

  // Lined up: over the lanes to the start of the straight run, the last stretch of that
  // replaced by turns that arrive along the run, then the run itself.
  const float heading = HeadingOf(*target);
  const glm::vec3 along = target->forward();
  const glm::vec3 run_start = goal - glm::normalize(glm::vec3(along.x, 0, along.z)) * alignRun;
  const GroundPose run{Flat(run_start), heading};
  std::vector<glm::vec3>& lanes = plan_lanes_;
  if (!PlanDrive(mesh, from, run_start, areaMask, lanes)) lanes.assign({from, run_start});
  // Far enough back for the turns to fit the radius without loops.
  const PointBack join = WalkBack(lanes, kJoinRadii * turnRadius);
  corners.clear();
  std::size_t reverse_to = 0;
  const auto add = [&corners, &goal](const std::vector<glm::vec2>& points) {
    for (const glm::vec2& p : points) {
      if (corners.empty() || glm::distance(Flat(corners.back()), p) > 1e-4f) corners.emplace_back(p.x, goal.y, p.y);
    }
  };
  if (join.found) {
    corners.assign(lanes.begin(), lanes.begin() + static_cast<std::ptrdiff_t>(join.leg));
    if (ShortestTurningPath({join.at, join.heading}, run, turnRadius, plan_turns_)) add(plan_turns_.points);
  } else {
    // Close by, planned from the car itself: when the turns alone would loop round, the car
    // first backs up a little, as a driver does to get into a tight stall.
    plan_fixed_ = true;
    const GroundPose here{Flat(from), HeadingOf(self)};
    const auto on_ground = [&](const std::vector<glm::vec2>& points) {
      if (!mesh) return true;
      return std::all_of(points.begin(), points.end(), [&](glm::vec2 p) {
        return mesh->SamplePosition({p.x, from.y, p.y}, kOnGround, areaMask).has_value();
      });
    };
    TurningPath& best = plan_best_;
    bool has_best = ShortestTurningPath(here, run, turnRadius, best);
    std::vector<glm::vec2>& best_back = plan_best_back_;
    best_back.clear();
    float best_length = has_best && best.largestTurn <= 180 ? best.length : std::numeric_limits<float>::max();
    if (best_length == std::numeric_limits<float>::max()) has_best = false;
    for (const float back : kBackUps) {
      for (const int bend : {1, -1, 0}) {
        std::vector<glm::vec2>& backing = plan_backing_;
        backing.assign(1, here.position);
        for (float d = 0.25f; d < back + 0.125f; d += 0.25f) backing.push_back(BackUp(here, d, turnRadius, bend).position);
        const GroundPose there = BackUp(here, back, turnRadius, bend);
        TurningPath& turns = plan_turns_;
        if (!ShortestTurningPath(there, run, turnRadius, turns) || turns.largestTurn > 180 ||
            back + turns.length >= best_length) {
          continue;
        }
        if (!on_ground(backing) || !on_ground(turns.points)) continue;
        best_length = back + turns.length;
        std::swap(best, turns);
        has_best = true;
        std::swap(best_back, backing);
      }
    }
    if (!has_best) has_best = ShortestTurningPath(here, run, turnRadius, best);
    add(best_back);
    if (!best_back.empty()) reverse_to = corners.size() - 1;
    if (has_best) add(best.points);
  }
  if (corners.empty()) corners.push_back(from);
  corners.push_back(goal);
  follower_.Follow(corners, reverse_to);
}

void PathMover::GiveWay() {
  giving_way_to_ = nullptr;
  waiting_ = false;
  const auto* own = gameObject().GetComponent<Footprint>();
  if (!own || !own->enabled()) return;
  // The ground the car covers from here to where it could stop, and a little more: its
  // footprint placed along the path, or straight back while it backs up.
  const float speed = std::abs(follower_.speed());
  const float reach = speed * speed / (2 * std::max(acceleration, 1.0f)) + kClearAhead;
  const GroundRect body = own->Now();
  const glm::vec3 here = gameObject().position();
  std::vector<GroundRect>& sweep = sweep_;
  sweep.clear();
  if (follower_.reversing() || !follower_.hasPath()) {
    GroundRect behind = body;
    const glm::vec2 dir = follower_.reversing() ? -body.forward() : body.forward();
    behind.center += dir * (reach * 0.5f);
    behind.half.y += reach * 0.5f;
    // Backing up on full lock swings the back out to the side.
    behind.half.x += kBackSwing;
    sweep.push_back(behind);
  } else {
    glm::vec2 last{here.x, here.z};
    for (float s = kSweepStep; s < reach + kSweepStep; s += kSweepStep) {
      const glm::vec3 p = follower_.PointAhead(here, std::min(s, reach));
      const glm::vec2 at{p.x, p.z};
      if (glm::distance(at, last) < 1e-3f) continue;
      const glm::vec2 d = at - last;
      sweep.push_back(own->At(at, glm::degrees(std::atan2(d.x, d.y))));
      last = at;
    }
  }
  // A circle round the whole sweep: most cars lie outside it, and then no part of the sweep can
  // meet them (the margin is wider than the one of OverlapDepth's own first test).
  const glm::vec2 origin{here.x, here.z};
  float sweep_radius = 0;
  for (const GroundRect& r : sweep) {
    sweep_radius = std::max(sweep_radius, glm::distance(r.center, origin) + glm::length(r.half));
  }
  const auto near = [&](const GroundRect& r) {
    const float within = sweep_radius + glm::length(r.half) + 0.1f;
    const glm::vec2 d = r.center - origin;
    return glm::dot(d, d) <= within * within;
  };
  blocked_ = false;
  for (const Footprint* other : ActiveFootprints(scene())) {
    if (other == own) continue;
    const GroundRect there = other->Now();
    if (!near(there) && std::none_of(other->claim.begin(), other->claim.end(), near)) continue;
    // Already overlapping: moving on is the way apart (the check of the lot reports it).
    if (OverlapDepth(body, there) > 0) continue;
    bool blocked = false;
    for (const GroundRect& r : sweep) blocked = blocked || other->Blocks(r, there);
    if (!blocked) continue;
    const auto* mover = other->gameObject().GetComponent<PathMover>();
    // Two cars that each need the other's ground: the one that came later waits.
    if (mover && mover->enabled() && mover->canMove && mover->waiting_ && mover->giving_way_to_ == this) continue;
    blocked_ = true;
    // Never for ever: when the way stays shut, drive on rather than stand for good.
    if (waited_ >= kMostWait) continue;
    giving_way_to_ = mover;
    waiting_ = true;
    waited_ += host().time().deltaTime;
    follower_.Yield(0);
    return;
  }
  // The way is open again: the next hold-up gets its full wait.
  if (!blocked_) waited_ = 0;
}

void PathMover::ShowPath() {
  auto* debug = host().Find<DebugDraw>();
  if (!debug) return;
  DebugPicture picture;
  const auto& corners = follower_.corners();
  const glm::vec4 colour = waiting_ ? kWaitingColour : kPathColour;
  const glm::vec3 lift{0, 0.15f, 0};
  for (std::size_t i = 1; i < corners.size(); ++i) picture.lines.push_back({corners[i - 1] + lift, corners[i] + lift, colour});
  if (!corners.empty()) picture.spheres.push_back({corners.back() + lift, 0.3f, colour});
  debug->Show(this, std::move(picture));
}

void PathMover::OnCreate() {
  // Room for the longest plans a lot makes, taken once, so that no plan later allocates.
  constexpr std::size_t kCorners = 320, kLanes = 64, kTurnPoints = 256, kBacking = 32, kSweep = 32;
  plan_corners_.reserve(kCorners);
  plan_lanes_.reserve(kLanes);
  plan_turns_.points.reserve(kTurnPoints);
  plan_best_.points.reserve(kTurnPoints);
  plan_backing_.reserve(kBacking);
  plan_best_back_.reserve(kBacking);
  sweep_.reserve(kSweep);
  follower_.Reserve(kCorners);
}

void PathMover::OnSwitchedOff() {
  giving_way_to_ = nullptr;
  waiting_ = false;
  if (auto* debug = host().Find<DebugDraw>()) debug->Forget(this);
}

void PathMover::OnDestroyed() {
  if (auto* debug = host().Find<DebugDraw>()) debug->Forget(this);
}

void PathMover::OnFrame() {
  const Time& time = host().time();
  // A frame missed while switched off or disabled: the drive starts again from rest.
  const bool resumed = last_frame_ + 1 != time.frameCount;
  last_frame_ = time.frameCount;
  if (resumed) {
    follower_.Halt();
    planned_ = false;
    plan_fixed_ = false;
  }

  if (!destination_) destination_ = gameObject().GetComponent<PathDestination>();
  if (!destination_) return;
  if (destination_->target.orders() != order_) {
    order_ = destination_->target.orders();
    arrived_ = false;
    planned_ = false;
    plan_fixed_ = false;
    follower_.Clear();
  }

  GameObject* target = destination_->target.get();
  if (!target || target->isDestroyed()) {
    follower_.Clear();
    giving_way_to_ = nullptr;
    waiting_ = false;
    if (auto* debug = host().Find<DebugDraw>()) debug->Forget(this);
    return;
  }
  if (!canMove) {
    follower_.Halt();
    giving_way_to_ = nullptr;
    waiting_ = false;
    return;
  }
  if (arrived_ || time.deltaTime <= 0) return;

  since_plan_ += time.deltaTime;
  const glm::vec3 goal = target->position();
  const bool stale = since_plan_ >= replanInterval && !plan_fixed_;
  if (!planned_ || stale || glm::distance(goal, planned_goal_) > replanDistance) Plan(goal);
  GiveWay();
  follower_.Advance(gameObject(), time.deltaTime, DriveSettings{maxSpeed, acceleration, turnSpeed, turnRadius});
  ShowPath();

  if (follower_.RemainingDistance(gameObject().position()) <= arrivalDistance) {
    arrived_ = true;
    follower_.Halt();
    giving_way_to_ = nullptr;
    waiting_ = false;
    OnTargetReached.Raise();
    if (auto* debug = host().Find<DebugDraw>()) debug->Forget(this);
  }
}

}  // namespace parklot
