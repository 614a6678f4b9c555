#include "platform/path_mover.h"

#include "platform/debug_draw.h"
#include "platform/easing.h"
#include "platform/fnv_hash.h"
#include "platform/footprint.h"
#include "platform/half_turn.h"
#include "platform/host.h"
#include "platform/job_pool.h"
#include "platform/path_destination.h"
#include "platform/scene.h"
#include "platform/turning_path.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace parklot {
namespace {

constexpr glm::vec4 kPathColour{0.2f, 0.9f, 1.0f, 1};
constexpr glm::vec4 kWaitingColour{1.0f, 0.35f, 0.3f, 1};
// How far before the straight run the lining-up turns begin, in turning radii: enough for
// the turns to fit without a loop, little enough to stay in the lane the run starts from.
constexpr float kJoinRadii = 2.5f;
// Where no way in fits, the turns may also join the lanes nearer the stall or further back.
constexpr float kJoins[] = {kJoinRadii, 1.5f, 4};
// Held ahead of a car beyond its stopping distance.
constexpr float kClearAhead = 0.6f;
// Points of a route this far apart; each holds the ground the car covers on its way to the
// next, and a hair more.
constexpr float kRouteStep = 0.2f;
constexpr float kRouteMargin = 0.02f;
constexpr int kStartCheckFrames = 6;
constexpr int kPatientFrames = 240;
// A way that turns further than this in all loops round in the lane; another is preferred.
constexpr float kMostTurning = 300;
constexpr float kTraceSpeed = 4;
constexpr int kHoldCheckFrames = 3;
// How far a route may stray off the ground and still count as keeping to it.
constexpr float kFits = 0.02f;
// The ground under a route is measured at least this often along it.
constexpr float kMeasureStep = 0.1f;
constexpr float kReverseSpeed = 2;
constexpr float kCornerGrip = 3.5f;
constexpr float kSlowestCorner = 1;
// Ways out of a stall, tried in turn: the drive as planned, or first this much further straight
// back and then on round an arc of this many degrees toward the way out.
struct WayOut {
  float back;
  float turn;
};
constexpr WayOut kWaysOut[] = {{0, 0},    {0, 90},  {1, 90},    {2, 90},  {0, 60}, {1, 60},  {2, 60},
                               {1, 40},   {2, 40},  {3, 20},    {3, 0},   {4.5f, 0}, {0.5f, 75}, {1.5f, 75},
                               {2.5f, 45}, {0, 30}, {1.5f, 30}, {2.5f, 15}, {0, 120}, {1, 120}};
// Ways into a stall: as planned, or first this far straight on (out of a bay between others).
constexpr float kPullOuts[] = {0, 2.5f, 5};
// Where no way in fits, the car lines up later: this share of the straight run is kept.
constexpr float kRunShares[] = {1, 0.75f, 0.5f, 0.3f};
// How far the car may back up to get into a tight stall, tried shortest first.
constexpr float kBackUps[] = {1.5f, 3, 4.5f};
// Of the ways out, the first this many are also laid out lined up with a road out.
constexpr std::size_t kLinedUpWays = 4;
// Where no way out fits, the bends over the lanes are laid out this much wider.
constexpr float kWidenings[] = {0, 1.2f};
// A way that strays off the ground by no more than this at its worst may be taken after
// kPatientFrames of waiting; one that strays further only where no way keeps to the ground.
constexpr float kBrush = 0.1f;
constexpr int kDeadlockFrames = 300;
// A way this far off the ground at its worst is no way round a kerb's corner: it is measured
// more coarsely from there on.
constexpr float kFarOff = 0.5f;
// A point of a drive this close to the mesh counts as on the lanes.
constexpr float kOnGround = 0.3f;

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }

// The lists a thread keeps for laying out and tracing drives start with room for a long drive,
// so that a steady game seldom grows them, each thread's once or twice at most.
constexpr std::size_t kScratchRoom = 512;
template <typename T>
std::vector<T> RoomyList() {
  std::vector<T> list;
  list.reserve(kScratchRoom);
  return list;
}
TurningPath RoomyTurns() {
  TurningPath turns;
  turns.points.reserve(kScratchRoom);
  return turns;
}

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

// Moves each bend of a drive over the lanes out from the inside of its turn by up to `push`,
// where the lanes reach: a car cuts inside a bend, so a bend laid out wide keeps it off the
// kerb on the inside.
void Widen(std::vector<glm::vec3>& lanes, float push, const NavMesh* mesh, int area_mask) {
  if (push <= 0 || lanes.size() < 3) return;
  thread_local std::vector<glm::vec3> laid = RoomyList<glm::vec3>();
  laid = lanes;
  for (std::size_t i = 1; i + 1 < laid.size(); ++i) {
    const glm::vec2 a = Flat(laid[i - 1]), c = Flat(laid[i]), b = Flat(laid[i + 1]);
    if (glm::distance(a, c) < 1e-3f || glm::distance(c, b) < 1e-3f) continue;
    const glm::vec2 in = glm::normalize(c - a), out = glm::normalize(b - c);
    const glm::vec2 outward = in - out;
    if (glm::length(outward) < 0.2f) continue;  // nearly straight on
    const glm::vec2 dir = glm::normalize(outward);
    for (float p = push; p > 0.05f; p *= 0.5f) {
      const glm::vec3 moved{c.x + dir.x * p, laid[i].y, c.y + dir.y * p};
      if (!mesh || mesh->SamplePosition(moved, 0.05f, area_mask)) {
        lanes[i] = moved;
        break;
      }
    }
  }
}

}  // namespace

float PathMover::remainingDistance() const {
  if (footprint_ && !route_.empty()) return std::max(route_.back().s - along_, 0.0f);
  return follower_.RemainingDistance(gameObject().position());
}

float PathMover::speed() const { return footprint_ && !route_.empty() ? route_speed_ : follower_.speed(); }

void PathMover::SetLeadIn(std::span<const RoutePoint> points, float seconds) {
  lead_in_.assign(points.begin(), points.end());
  lead_seconds_ = seconds;
}

PathMover::CornerScene PathMover::SceneForCorners() const {
  CornerScene out;
  out.mesh = FindNavMesh(scene());
  GameObject* target = destination_ ? destination_->target.get() : nullptr;
  if (target) {
    out.target = true;
    out.targetHeading = HeadingOf(*target);
    out.targetForward = target->forward();
  }
  return out;
}

std::vector<glm::vec3> PathMover::Corners(const GroundPose& here, float y, const glm::vec3& goal, float run_length,
                                          std::size_t& reverse_to, bool& fixed) const {
  return Corners(SceneForCorners(), kJoinRadii, here, y, goal, run_length, reverse_to, fixed);
}

const std::vector<glm::vec3>& PathMover::Corners(const CornerScene& lot, float join_radii, const GroundPose& here,
                                                 float y, const glm::vec3& goal, float run_length,
                                                 std::size_t& reverse_to, bool& fixed) const {
  const glm::vec3 from{here.position.x, y, here.position.y};
  NavMesh* mesh = lot.mesh;
  reverse_to = 0;
  fixed = false;
  thread_local std::vector<glm::vec3> corners = RoomyList<glm::vec3>();
  corners.clear();
  if (!(run_length > 0 && turnRadius > 0 && lot.target)) {
    PlanDrive(mesh, from, goal, areaMask, corners);
    if (corners.empty()) corners = {from, goal};
    return corners;
  }

  // Lined up: over the lanes to the start of the straight run, the last stretch of that
  // replaced by turns that arrive along the run, then the run itself.
  const float heading = lot.targetHeading;
  const glm::vec3 along = lot.targetForward;
  const glm::vec3 run_start = goal - glm::normalize(glm::vec3(along.x, 0, along.z)) * run_length;
  const GroundPose run{Flat(run_start), heading};
  // The lanes and the turns are worked in lists this thread keeps: only the corners handed
  // back take room, and that once.
  thread_local std::vector<glm::vec3> lanes = RoomyList<glm::vec3>();
  PlanDrive(mesh, from, run_start, areaMask, lanes);
  if (lanes.empty()) lanes = {from, run_start};
  if (glm::distance(Flat(lanes.back()), Flat(run_start)) > arrivalDistance) lanes.push_back(run_start);
  // Far enough back for the turns to fit the radius without loops.
  const PointBack join = WalkBack(lanes, join_radii * turnRadius);
  const auto add = [&goal](const std::vector<glm::vec2>& points) {
    for (const glm::vec2& p : points) {
      if (corners.empty() || glm::distance(Flat(corners.back()), p) > 1e-4f) corners.emplace_back(p.x, goal.y, p.y);
    }
  };
  if (join.found) {
    thread_local TurningPath turns = RoomyTurns();
    const bool turned = ShortestTurningPath({join.at, join.heading}, run, turnRadius, turns);
    corners.reserve(join.leg + (turned ? turns.points.size() : 0) + 2);
    corners.assign(lanes.begin(), lanes.begin() + static_cast<std::ptrdiff_t>(join.leg));
    if (turned) add(turns.points);
  } else {
    // Close by, planned from the car itself: when the turns alone would loop round, the car
    // first backs up a little, as a driver does to get into a tight stall.
    fixed = true;
    const auto on_ground = [&](const std::vector<glm::vec2>& points) {
      if (!mesh) return true;
      return std::all_of(points.begin(), points.end(), [&](glm::vec2 p) {
        return mesh->SamplePosition({p.x, from.y, p.y}, kOnGround, areaMask).has_value();
      });
    };
    // The candidates and the best so far are worked in lists this thread keeps: a tight
    // stall tries nine of them, each a back-up and its turns.
    thread_local struct {
      TurningPath best = RoomyTurns(), turns = RoomyTurns();
      std::vector<glm::vec2> best_back = RoomyList<glm::vec2>(), backing = RoomyList<glm::vec2>();
    } scratch;
    TurningPath& best = scratch.best;
    TurningPath& turns = scratch.turns;
    std::vector<glm::vec2>& best_back = scratch.best_back;
    std::vector<glm::vec2>& backing = scratch.backing;
    best_back.clear();
    bool have_best = ShortestTurningPath(here, run, turnRadius, best);
    float best_length = have_best && best.largestTurn <= 180 ? best.length : std::numeric_limits<float>::max();
    if (best_length == std::numeric_limits<float>::max()) have_best = false;
    for (const float back : kBackUps) {
      for (const int bend : {1, -1, 0}) {
        backing.assign(1, here.position);
        for (float d = 0.25f; d < back + 0.125f; d += 0.25f) backing.push_back(BackUp(here, d, turnRadius, bend).position);
        const GroundPose there = BackUp(here, back, turnRadius, bend);
        if (!ShortestTurningPath(there, run, turnRadius, turns) || turns.largestTurn > 180 ||
            back + turns.length >= best_length) {
          continue;
        }
        if (!on_ground(backing) || !on_ground(turns.points)) continue;
        best_length = back + turns.length;
        std::swap(best, turns);
        have_best = true;
        std::swap(best_back, backing);
      }
    }
    if (!have_best) have_best = ShortestTurningPath(here, run, turnRadius, best);
    corners.reserve(best_back.size() + (have_best ? best.points.size() : 0) + 2);
    add(best_back);
    if (!best_back.empty()) reverse_to = corners.size() - 1;
    if (have_best) add(best.points);
  }
  if (corners.empty()) corners.push_back(from);
  corners.push_back(goal);
  return corners;
}

void PathMover::Plan(const glm::vec3& goal) {
  GameObject& self = gameObject();
  planned_ = true;
  planned_goal_ = goal;
  since_plan_ = 0;
  std::size_t reverse_to = 0;
  bool fixed = false;
  const glm::vec3 from = self.position();
  std::vector<glm::vec3> corners = Corners({Flat(from), HeadingOf(self)}, from.y, goal, alignRun, reverse_to, fixed);
  if (fixed) plan_fixed_ = true;
  follower_.Follow(std::move(corners), reverse_to);
}

namespace {

// A key for a route: the same start, goal and car give the same route.
struct RouteKey {
  std::int32_t values[16] = {};
  int count = 0;
  void Add(float v) {
    if (count < 16) values[count++] = static_cast<std::int32_t>(std::lround(v * 1000.0f));
  }
  std::uint64_t Hash() const {
    return Fnv1a64(std::string_view(reinterpret_cast<const char*>(values), sizeof(std::int32_t) * count));
  }
};

}  // namespace

void PathMover::PlanRoute(const glm::vec3& goal) {
  GameObject& self = gameObject();
  planned_ = true;
  planned_goal_ = goal;
  since_plan_ = 0;
  const glm::vec3 from = self.position();
  GroundPose start{Flat(from), HeadingOf(self)};
  std::vector<RoutePoint>& lead = lead_planning_;
  lead.swap(lead_in_);
  lead_in_.clear();
  lead_planned_ = lead.empty() ? 0 : lead.back().s;
  if (!lead.empty()) lead.front().at = start.position;
  const GroundPose set_off = lead.empty() ? start : GroundPose{lead.back().at, lead.back().heading};
  GameObject* target = destination_ ? destination_->target.get() : nullptr;
  const float goal_heading = target ? HeadingOf(*target) : 0;
  const auto ahead_of = [](float heading) { return glm::vec2(std::sin(glm::radians(heading)), std::cos(glm::radians(heading))); };
  // Drives are planned for the point the car turns about, its back axle.
  const GroundPose pivot_off{set_off.position - ahead_of(set_off.heading) * pivotBack, set_off.heading};
  const glm::vec3 pivot_goal =
      alignRun > 0 && target ? goal - glm::vec3(ahead_of(goal_heading).x, 0, ahead_of(goal_heading).y) * pivotBack : goal;

  // The ways are laid out the same for cars of every size; measured against the lot per size.
  RouteKey layout_key;
  for (const float v : {start.position.x, start.position.y, start.heading, set_off.position.x, set_off.position.y,
                        set_off.heading, goal.x, goal.z, goal_heading, alignRun, turnRadius, 0.0f, pivotBack,
                        static_cast<float>(lead.size())}) {
    layout_key.Add(v);
  }
  RouteKey key = layout_key;
  key.Add(footprint_->half.x);
  key.Add(footprint_->half.y);
  auto* area = scene().FindFirst<DriveArea>();
  const std::uint64_t hash = key.Hash();
  auto found = area ? area->kept.find(hash) : decltype(area->kept.find(hash)){};
  const std::uint64_t layout_hash = layout_key.Hash();
  // What is kept takes its room from the area's memory for kept drives.
  std::pmr::memory_resource* const memory = area ? &area->memory : std::pmr::get_default_resource();
  // A car's own ways name the layout's: they are measured apart, but laid out once.
  const auto copies_of = [memory](const DriveWays& laid) {
    DriveWays ways(memory);
    ways.reserve(laid.size());
    for (const DriveCandidate& from : laid) {
      DriveCandidate& way = ways.emplace_back(memory);
      way.from = from.from;
      way.y = from.y;
      way.reverseTo = from.reverseTo;
      way.start = from.start;
      way.goal = from.goal;
      way.goalHeading = from.goalHeading;
      way.inStall = from.inStall;
      way.laidOut = &from;
    }
    return ways;
  };
  if (area && found == area->kept.end()) {
    if (const auto laid = area->layouts.find(layout_hash); laid != area->layouts.end()) {
      found = area->kept.emplace(hash, copies_of(laid->second)).first;
    }
  }
  if (!area || found == area->kept.end()) {
    const glm::vec2 goal_at = Flat(goal);
    DriveWays ways(memory);
    // Each way is only laid out here; it is traced when a choice first needs it.
    const auto trace = [&](const GroundPose& pose, std::pmr::vector<glm::vec3>&& corners, std::size_t reverse_to) {
      DriveCandidate way(memory);
      way.from = pose;
      way.y = from.y;
      way.corners = std::move(corners);
      way.reverseTo = reverse_to;
      way.lead.assign(lead.begin(), lead.end());
      way.start = start.position;
      way.goal = goal_at;
      way.goalHeading = goal_heading;
      way.inStall = alignRun > 0 && target;
      ways.push_back(std::move(way));
    };
    if (alignRun > 0) {
      // Every way in is laid out at once on the job pool's threads, then taken in order.
      constexpr std::size_t kShares = std::size(kRunShares), kPulls = std::size(kPullOuts);
      // Laid out straight into the memory they are kept in.
      struct Laid {
        std::optional<std::pmr::vector<glm::vec3>> corners;
        std::size_t reverse_to = 0;
      };
      std::array<Laid, std::size(kJoins) * kShares * kPulls> laid;
      const CornerScene lot = SceneForCorners();
      const auto ahead_at = [&](std::size_t k) {
        const float pull = kPullOuts[k % kPulls];
        return GroundPose{pivot_off.position + ahead_of(pivot_off.heading) * pull, pivot_off.heading};
      };
      JobPool::Shared().Run(laid.size(), [&](std::size_t k) {
        const float join = kJoins[k / (kShares * kPulls)];
        const float share = kRunShares[k / kPulls % kShares];
        bool fixed = false;
        const std::vector<glm::vec3>& corners =
            Corners(lot, join, ahead_at(k), from.y, pivot_goal, alignRun * share, laid[k].reverse_to, fixed);
        auto& kept = laid[k].corners.emplace(memory);
        // Room for the corner a pull-out puts first.
        kept.reserve(corners.size() + (kPullOuts[k % kPulls] > 0 ? 1 : 0));
        kept.assign(corners.begin(), corners.end());
      });
      ways.reserve(laid.size());
      for (std::size_t k = 0; k < laid.size(); ++k) {
        std::pmr::vector<glm::vec3>& corners = *laid[k].corners;
        const std::size_t reverse_to = laid[k].reverse_to;
        if (kPullOuts[k % kPulls] > 0) {
          // A back-up right after pulling forward is no way in.
          if (reverse_to > 0) continue;
          const GroundPose ahead = ahead_at(k);
          corners.front() = {ahead.position.x, from.y, ahead.position.y};
          corners.insert(corners.begin(), {pivot_off.position.x, from.y, pivot_off.position.y});
        }
        trace(pivot_off, std::move(corners), reverse_to);
      }
    } else {
      const glm::vec2 to = goal_at - pivot_off.position;
      const int bend =
          std::remainder(glm::degrees(std::atan2(to.x, to.y)) - pivot_off.heading, 360.0f) >= 0 ? 1 : -1;
      const CornerScene lot = SceneForCorners();
      NavMesh* mesh = lot.mesh;
      const ArriveAlong* along = target && !standsAtEnd && turnRadius > 0 ? target->GetComponent<ArriveAlong>() : nullptr;
      if (along && along->run <= 0) along = nullptr;
      // Straight back, round an arc, then over the lanes to the goal; or, `lined_up`, over the
      // lanes and on round into a straight run along the target's facing. False for no way.
      const auto lay_out = [&](const WayOut& way, float widen, bool lined_up, std::vector<glm::vec3>& corners,
                               std::size_t& reverse_to) {
        reverse_to = 0;
        const GroundPose straight = BackUp(pivot_off, way.back, turnRadius, 0);
        const float arc = glm::radians(way.turn) * turnRadius;
        // Room for the back-up's points at once; the lanes come after.
        corners.reserve(static_cast<std::size_t>((way.back + arc) / 0.25f) + 4);
        corners.emplace_back(pivot_off.position.x, from.y, pivot_off.position.y);
        if (way.back > 0 || way.turn > 0) {
          for (float d = 0.25f; d < way.back + 0.125f; d += 0.25f) {
            const GroundPose p = BackUp(pivot_off, std::min(d, way.back), turnRadius, 0);
            corners.emplace_back(p.position.x, from.y, p.position.y);
          }
          for (float d = 0.25f; d < arc + 0.125f; d += 0.25f) {
            const GroundPose p = BackUp(straight, std::min(d, arc), turnRadius, bend);
            corners.emplace_back(p.position.x, from.y, p.position.y);
          }
          reverse_to = corners.size() - 1;
        }
        thread_local std::vector<glm::vec3> lanes = RoomyList<glm::vec3>();
        lanes.clear();
        if (lined_up) {
          const GroundPose there = way.turn > 0 ? BackUp(straight, arc, turnRadius, bend) : straight;
          std::size_t backs = 0;
          bool close = false;
          lanes = Corners(lot, kJoinRadii, there, from.y, goal, along->run, backs, close);
          // One that backs up again, or is planned from close by, is no way on.
          if (backs > 0 || close) return false;
        } else {
          PlanDrive(mesh, corners.back(), goal, areaMask, lanes);
          if (lanes.empty()) lanes = {corners.back(), goal};
          // A mesh that reaches only near the goal: the last stretch is driven straight at it.
          if (glm::distance(Flat(lanes.back()), Flat(goal)) > arrivalDistance) lanes.push_back(goal);
          Widen(lanes, widen, mesh, areaMask);
        }
        corners.reserve(corners.size() + lanes.size());
        corners.insert(corners.end(), lanes.begin() + 1, lanes.end());
        return true;
      };
      // Every way out, in the order they are tried; laid out on the job pool's threads at once.
      struct Out {
        const WayOut* way = nullptr;
        float widen = 0;
        bool lined_up = false;
        bool laid = false;
        std::optional<std::pmr::vector<glm::vec3>> corners;  // in the memory they are kept in
        std::size_t reverse_to = 0;
      };
      std::array<Out, std::size(kWidenings) * std::size(kWaysOut) + kLinedUpWays> outs;
      std::size_t out_count = 0;
      for (const float widen : kWidenings) {
        for (std::size_t i = 0; i < std::size(kWaysOut); ++i) {
          // The first ways out are tried lined up with a road out first: where the road leaves
          // no room to line up, the first few tell.
          const auto add = [&](bool lined_up) {
            Out& out = outs[out_count++];
            out.way = &kWaysOut[i];
            out.widen = widen;
            out.lined_up = lined_up;
          };
          if (along && widen == 0 && i < kLinedUpWays) add(true);
          add(false);
        }
      }
      JobPool::Shared().Run(out_count, [&](std::size_t k) {
        Out& out = outs[k];
        thread_local std::vector<glm::vec3> corners = RoomyList<glm::vec3>();
        corners.clear();
        out.laid = lay_out(*out.way, out.widen, out.lined_up, corners, out.reverse_to);
        if (out.laid) out.corners.emplace(corners.begin(), corners.end(), memory);
      });
      ways.reserve(out_count);
      for (std::size_t k = 0; k < out_count; ++k) {
        if (outs[k].laid) trace(pivot_off, std::move(*outs[k].corners), outs[k].reverse_to);
      }
    }
    if (!area) {
      local_ways_ = std::move(ways);
      ways_ = &local_ways_;
    } else {
      const auto laid = area->layouts.emplace(layout_hash, std::move(ways)).first;
      found = area->kept.emplace(hash, copies_of(laid->second)).first;
    }
  }
  if (area) ways_ = &found->second;
  start_at_ = start.position;
  waited_frames_ = 0;
  footprint_->routeEndsStanding = standsAtEnd;
  route_.clear();
  cusp_kept_ = false;
  ChooseWay();
}

std::uint64_t PathMover::TraceKey(const DriveCandidate& way) const {
  // The same way for another car of the same size of turn is the same drive: traced once.
  std::uint64_t key = kFnv64Start;
  const auto mix = [&key](const void* data, std::size_t size) {
    key = Fnv1a64(std::string_view(static_cast<const char*>(data), size), key);
  };
  const float head[] = {way.from.position.x, way.from.position.y, way.from.heading, way.goal.x, way.goal.y,
                        way.goalHeading, pivotBack, turnRadius, static_cast<float>(way.inStall),
                        static_cast<float>(way.reverseTo), static_cast<float>(way.layoutLead().size())};
  mix(head, sizeof(head));
  const std::pmr::vector<glm::vec3>& corners = way.layoutCorners();
  mix(corners.data(), corners.size() * sizeof(glm::vec3));
  return key;
}

void PathMover::Trace(DriveCandidate& way) const {
  if (way.traced) return;
  way.traced = true;
  auto* area = scene().FindFirst<DriveArea>();
  const std::uint64_t key = TraceKey(way);
  const auto found = area ? area->traces.find(key) : decltype(area->traces.find(key)){};
  const bool known = area && found != area->traces.end();
  TraceWay(way, area, known ? &found->second : nullptr);
  if (area && !known) area->traces.emplace(key, way.route);
}

void PathMover::TraceAhead(std::size_t from) const {
  JobPool& jobs = JobPool::Shared();
  const std::size_t most = std::min<std::size_t>(jobs.threads(), kMostTraceBatch);
  auto* area = scene().FindFirst<DriveArea>();
  // The next few untraced ways at once, the first among them: on threads that stand by, the
  // batch takes little longer than its slowest way, a choice that goes on past the first
  // mostly needs the rest, and a way it never needs changes nothing but the room the kept
  // drives take.
  if (most <= 1 || !area) {
    Trace((*ways_)[from]);
    return;
  }
  struct Job {
    DriveCandidate* way;
    std::uint64_t key;
    const std::pmr::vector<RoutePoint>* known;
  };
  std::array<Job, kMostTraceBatch> batch{};
  std::size_t count = 0;
  for (std::size_t i = from; i < ways_->size() && count < most; ++i) {
    DriveCandidate& way = (*ways_)[i];
    if (way.traced) continue;
    way.traced = true;
    batch[count++] = {&way, 0, nullptr};
  }
  area->Index();
  // Each way's key is worked out and looked up in its job: the kept drives change only after
  // the batch.
  jobs.Run(count, [&](std::size_t j) {
    Job& job = batch[j];
    job.key = TraceKey(*job.way);
    const auto found = area->traces.find(job.key);
    job.known = found != area->traces.end() ? &found->second : nullptr;
    TraceWay(*job.way, area, job.known);
  });
  // Kept in the order a lone thread would have kept them; the same key twice is the same drive.
  for (std::size_t j = 0; j < count; ++j) {
    if (!batch[j].known) area->traces.emplace(batch[j].key, batch[j].way->route);
  }
}

void PathMover::TraceWay(DriveCandidate& way, const DriveArea* area, const std::pmr::vector<RoutePoint>* known) const {
  if (known) {
    way.route = *known;
  } else {
    // Traced at one speed for every car: the shape of a drive, not how fast it is taken.
    const DriveSettings drive{kTraceSpeed, acceleration, turnSpeed, turnRadius, kCornerGrip};
    const auto ahead_of = [](float heading) { return glm::vec2(std::sin(glm::radians(heading)), std::cos(glm::radians(heading))); };
    // The drive about the back axle, in a list each thread keeps.
    thread_local std::vector<RoutePoint> pivot = RoomyList<RoutePoint>();
    pivot.clear();
    const DrivePose at{{way.from.position.x, way.y, way.from.position.y},
                       glm::angleAxis(glm::radians(way.from.heading), glm::vec3(0, 1, 0))};
    TraceDrive(at, way.layoutCorners(), way.reverseTo, drive, arrivalDistance, kRouteStep, pivot);
    const std::pmr::vector<RoutePoint>& lead = way.layoutLead();
    way.route.reserve(lead.size() + pivot.size());
    way.route.assign(lead.begin(), lead.end());
    const float from_s = way.route.empty() ? 0 : way.route.back().s;
    for (std::size_t i = way.route.empty() ? 0 : 1; i < pivot.size(); ++i) {
      RoutePoint p = pivot[i];
      p.at += ahead_of(p.heading) * pivotBack;
      p.s += from_s;
      way.route.push_back(p);
    }
    if (way.inStall && way.route.size() > 2) EndInStall(way.route, way.goal, way.goalHeading);
  }
  // A way laid out for itself (no drive area to keep layouts) needs its layout no longer.
  way.corners.clear();
  way.corners.shrink_to_fit();
  way.lead.clear();
  way.lead.shrink_to_fit();
  way.turning = 0;
  for (std::size_t i = 1; i < way.route.size(); ++i) {
    way.turning += std::abs(WrapHalfTurn(way.route[i].heading - way.route[i - 1].heading));
  }
  way.cover.clear();
  way.coverAxes.clear();
  way.cover.reserve(way.route.size());
  way.coverAxes.reserve(way.route.size());
  Covers(way.route, way.cover, way.coverAxes);
  const auto cover_center = [&way](std::size_t k) { return way.cover[k].center; };
  if (!way.cover.empty()) {
    const glm::vec3 all = CircleRound(0, way.cover.size(), cover_center,
                                      [&way](std::size_t k) { return glm::length(way.cover[k].half); });
    way.middle = glm::vec2(all);
    way.reach = all.z;
  }
  way.runs.clear();
  way.runs.reserve((way.cover.size() + DriveCandidate::kCoverRun - 1) / DriveCandidate::kCoverRun);
  for (std::size_t from = 0; from < way.cover.size(); from += DriveCandidate::kCoverRun) {
    way.runs.push_back(CircleRound(from, std::min(way.cover.size(), from + DriveCandidate::kCoverRun), cover_center,
                                   [&way](std::size_t k) { return way.coverAxes[k].z; }));
  }
  if (area) {
    // Every other point, and near the kerb every point and the poses between two points that
    // keep to the ground or only brush it, as the car is placed between them: a corner
    // sweeping round the corner of a kerb dips off the ground and back within a few tenths of
    // a unit. Where the ground round two points is open (DriveArea::SweepsOpenGround), nothing
    // between needs measuring; between points further off, the way is not one a car takes
    // while another fits, and the points tell enough.
    const std::pmr::vector<RoutePoint>& r = way.route;
    const auto off_between = [&](const RoutePoint& a, const RoutePoint& b) {
      const int parts = std::max(1, static_cast<int>(std::ceil(glm::distance(a.at, b.at) / kMeasureStep)));
      const float turn = WrapHalfTurn(b.heading - a.heading);
      float worst = 0;
      for (int k = 1; k < parts; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(parts);
        worst = std::max(worst, area->OffGround(footprint_->At(a.at + (b.at - a.at) * t, a.heading + turn * t)));
      }
      return worst;
    };
    if (!r.empty()) {
      DriveArea::GroundCheck check_here, check_there;
      GroundRect here = footprint_->At(r.front().at, r.front().heading);
      float off_here = area->OffGround(here, &check_here);
      way.offMost = std::max(way.offMost, off_here);
      for (std::size_t i = 0; i + 1 < r.size();) {
        const std::size_t j = std::min(i + 2, r.size() - 1);
        const GroundRect there = footprint_->At(r[j].at, r[j].heading);
        const float off_there = area->OffGround(there, &check_there);
        way.offMost = std::max(way.offMost, off_there);
        if (way.offMost >= kFarOff) {
          // Too far off to be taken but to end a deadlock: every other point tells enough.
          if (off_there > kFits) way.offGround += off_there * static_cast<float>(j - i);
        } else if (!area->SweepsOpenGround(here, check_here, there, check_there)) {
          float off_last = off_here;
          for (std::size_t k = i + 1; k <= j; ++k) {
            const float off_k = k == j ? off_there : area->OffGround(footprint_->At(r[k].at, r[k].heading));
            float worst = off_last;
            if (std::max(off_last, off_k) < kBrush) worst = std::max(worst, off_between(r[k - 1], r[k]));
            way.offMost = std::max({way.offMost, worst, off_k});
            if (worst > kFits) way.offGround += worst;
            off_last = off_k;
          }
        }
        i = j;
        off_here = off_there;
        check_here = check_there;
        here = there;
      }
      if (off_here > kFits) way.offGround += off_here;
    }
  }
}

const std::pmr::vector<int>& PathMover::EntersOf(DriveCandidate& way) const {
  if (way.entersKnown) return way.enters;
  way.entersKnown = true;
  way.enters.clear();
  if (const auto* area = scene().FindFirst<DriveArea>()) {
    // At the points the ground is measured at.
    for (std::size_t i = 0; i < way.route.size(); i += (i + 2 < way.route.size() || i + 1 == way.route.size()) ? 2 : 1) {
      const RoutePoint& p = way.route[i];
      area->Entered(footprint_->At(p.at, p.heading), way.start, way.goal, way.enters);
    }
  }
  return way.enters;
}

bool PathMover::Busy(const GroundRect& rect) const {
  const GroundShape area(rect);
  for (const Footprint* other : ActiveFootprints(scene())) {
    if (other == footprint_) continue;
    if (other->routeTicket == 0 ? other->Blocks(area, other->NowShape())
                                : other->routeEndsStanding && !other->route.empty() && Overlaps(area, other->route.back())) {
      return true;
    }
  }
  return false;
}

void PathMover::EndInStall(std::pmr::vector<RoutePoint>& route, glm::vec2 goal, float heading) const {
  // The follower may end a little off the stall's line or past it: the route ends where it
  // comes nearest the goal, and over its last stretch eases onto the stall's line and facing.
  constexpr float kSettle = 2;
  std::size_t nearest = route.size() - 1;
  float best = std::numeric_limits<float>::max();
  for (std::size_t i = route.size() / 2; i < route.size(); ++i) {
    const float d = glm::distance(route[i].at, goal);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  route.resize(nearest + 1);
  const glm::vec2 along{std::sin(glm::radians(heading)), std::cos(glm::radians(heading))};
  const float end = route.back().s;
  for (RoutePoint& p : route) {
    if (p.reverse || p.s < end - kSettle) continue;
    const float w = std::clamp((p.s - (end - kSettle)) / kSettle, 0.0f, 1.0f);
    const glm::vec2 on_line = goal + along * glm::dot(p.at - goal, along);
    p.at += (on_line - p.at) * w;
    p.heading += std::remainder(heading - p.heading, 360.0f) * w;
  }
  route.back().at = goal;
  route.back().heading = heading;
  // Arc lengths follow the eased points.
  for (std::size_t i = 1; i < route.size(); ++i) route[i].s = route[i - 1].s + glm::distance(route[i - 1].at, route[i].at);
}

namespace {

template <typename Rects, typename Axes>
void AppendCovers(const Footprint& foot, std::span<const RoutePoint> route, Rects& out, Axes* axes) {
  // What the car covers from each point to the next: the rectangle round both footprints,
  // square to the heading halfway between them. Each point's corners serve both its covers.
  const auto corners_at = [&foot](const RoutePoint& p) {
    const float h = glm::radians(p.heading);
    const glm::vec2 f{std::sin(h), std::cos(h)};
    const glm::vec2 r{f.y, -f.x};
    glm::vec2 center = p.at;
    center += r * foot.offset.x + f * foot.offset.y;
    const glm::vec2 along = f * foot.half.y;
    const glm::vec2 across = r * foot.half.x;
    return std::array<glm::vec2, 4>{center + along + across, center + along - across, center - along - across,
                                    center - along + across};
  };
  if (route.empty()) return;
  std::array<glm::vec2, 4> here = corners_at(route[0]);
  for (std::size_t i = 0; i < route.size(); ++i) {
    const RoutePoint& a = route[i];
    const RoutePoint& b = route[std::min(i + 1, route.size() - 1)];
    std::array<glm::vec2, 4> next = i + 1 < route.size() ? corners_at(b) : here;
    GroundRect rect;
    rect.heading = a.heading + WrapHalfTurn(b.heading - a.heading) * 0.5f;
    const glm::vec2 f = rect.forward(), r{f.y, -f.x};
    glm::vec2 low{std::numeric_limits<float>::max()}, high{std::numeric_limits<float>::lowest()};
    for (const auto* corners : {&here, &next}) {
      for (const glm::vec2& c : *corners) {
        const glm::vec2 local{glm::dot(c, r), glm::dot(c, f)};
        low = glm::min(low, local);
        high = glm::max(high, local);
      }
    }
    const glm::vec2 mid = (low + high) * 0.5f;
    rect.center = r * mid.x + f * mid.y;
    rect.half = (high - low) * 0.5f + glm::vec2(kRouteMargin);
    out.push_back(rect);
    if (axes) axes->emplace_back(f, glm::length(rect.half));
    here = next;
  }
}

}  // namespace

void PathMover::Covers(std::span<const RoutePoint> route, std::vector<GroundRect>& out) const {
  AppendCovers(*footprint_, route, out, static_cast<std::vector<glm::vec3>*>(nullptr));
}

void PathMover::Covers(std::span<const RoutePoint> route, std::pmr::vector<GroundRect>& out,
                       std::pmr::vector<glm::vec3>& axes) const {
  AppendCovers(*footprint_, route, out, &axes);
}

const Footprint* PathMover::WayShut(const DriveCandidate& way) const {
  if (way.cover.empty()) return nullptr;
  for (const Footprint* other : ActiveFootprints(scene())) {
    if (other == footprint_) continue;
    // A car under way that goes where it leaves the lot will not stand in anyone's way.
    if (other->routeTicket != 0 && !other->routeEndsStanding) continue;
    const GroundRect* end = other->routeTicket != 0 && !other->route.empty() ? &other->route.back() : nullptr;
    // Where it stands, with its axes, for a car that stands (and not for one under way).
    const GroundShape* const standing = end ? nullptr : &other->NowShape();
    const GroundRect& probe = end ? *end : standing->rect;
    const float within = way.reach + (end ? glm::length(end->half) : standing->reach) + 0.1f;
    const glm::vec2 d = probe.center - way.middle;
    if (glm::dot(d, d) > within * within && other->claim().empty()) continue;
    if (!end && other->claim().empty() && other->routeHeld <= other->routePassed) {
      // Only its body: tested against each rectangle with the axes worked out once.
      const glm::vec2 fb = standing->forward, rb = standing->right;
      const float body = standing->reach;
      for (std::size_t i = 0; i < way.cover.size(); ++i) {
        if (i % DriveCandidate::kCoverRun == 0) {
          const glm::vec3& run = way.runs[i / DriveCandidate::kCoverRun];
          const float apart = run.z + body + 0.05f;
          const glm::vec2 gap = glm::vec2(run) - standing->rect.center;
          if (glm::dot(gap, gap) > apart * apart) {
            i += DriveCandidate::kCoverRun - 1;
            continue;
          }
        }
        const GroundRect& rect = way.cover[i];
        const float near = body + way.coverAxes[i].z;
        const glm::vec2 gap = rect.center - standing->rect.center;
        if (glm::dot(gap, gap) > near * near * 1.001f + 1e-3f) continue;
        const glm::vec2 f{way.coverAxes[i].x, way.coverAxes[i].y};
        if (OverlapWithAxes(rect, f, {f.y, -f.x}, standing->rect, fb, rb)) return other;
      }
      continue;
    }
    const GroundShape end_shape = end ? GroundShape(*end) : GroundShape();
    const float end_reach = end ? end_shape.reach : 0;
    for (std::size_t i = 0; i < way.cover.size(); ++i) {
      if (i % DriveCandidate::kCoverRun == 0) {
        // A run of covers far from all it could meet is passed over whole.
        const glm::vec3& run = way.runs[i / DriveCandidate::kCoverRun];
        const glm::vec2 gap = glm::vec2(run) - probe.center;
        const float apart = run.z + end_reach + 0.05f;
        if (end ? glm::dot(gap, gap) > apart * apart : !other->Reaches(glm::vec2(run), run.z, *standing)) {
          i += DriveCandidate::kCoverRun - 1;
          continue;
        }
      }
      // The cover's axes and half diagonal were kept when it was traced.
      const GroundShape rect(way.cover[i], glm::vec2(way.coverAxes[i]), way.coverAxes[i].z);
      if (end ? Overlaps(rect, end_shape) : other->Blocks(rect, *standing)) return other;
    }
  }
  return nullptr;
}

bool PathMover::WaitsFor(const Footprint* car, const Footprint* whom, int depth) {
  if (!car || depth <= 0) return false;
  const auto* mover = car->gameObject().GetComponent<PathMover>();
  if (!mover || !mover->enabled() || car->routeTicket != 0 || car->route.empty()) return false;
  for (const Footprint* next : mover->waits_for_) {
    if (next == whom || WaitsFor(next, whom, depth - 1)) return true;
  }
  return false;
}

bool PathMover::ChooseWay() {
  if (!ways_ || ways_->empty()) return false;
  const auto* area = scene().FindFirst<DriveArea>();
  // The first way that keeps to the ground and meets no car standing on it (nor one about to
  // stand there); failing that, after a while, the free way that only brushes the kerb least;
  // failing that the first way that keeps to the ground, to wait on. Where no way keeps to the
  // ground, the ways that stray least take their part. To end a wait on cars that wait in
  // turn: the free way that strays least, or else the way that passes over fewest stalls and
  // bays in use.
  std::size_t pick = ways_->size();
  std::size_t first_fitting = ways_->size();
  std::size_t free_loop = ways_->size();  // a fitting free way that loops round: taken only if nothing better
  // Whether every way that fits is shut by a car that, by way of the cars it waits for in
  // turn, waits for this one: cars that wait on each other wait for good, and one of them has
  // to take a way that does not fit.
  bool waits_on_waiting = true;
  // Where no way keeps to the ground, the ways that stray least stand in for those that do.
  const auto look = [&](float limit) {
    waits_on_waiting = true;
    waits_for_.clear();
    for (std::size_t i = 0; i < ways_->size(); ++i) {
      DriveCandidate& way = (*ways_)[i];
      if (!way.traced) TraceAhead(i);
      if (limit < 0 ? way.offGround > 0 : way.offMost > limit) continue;
      if (first_fitting == ways_->size()) first_fitting = i;
      const Footprint* shut = WayShut(way);
      if (!shut) {
        if (way.turning > kMostTurning) {
          if (free_loop == ways_->size()) free_loop = i;
          continue;
        }
        pick = i;
        break;
      }
      if (std::find(waits_for_.begin(), waits_for_.end(), shut) == waits_for_.end()) waits_for_.push_back(shut);
      if (!WaitsFor(shut, footprint_, 4)) waits_on_waiting = false;
    }
  };
  look(-1);
  if (first_fitting == ways_->size()) {
    float least = std::numeric_limits<float>::max();
    for (const DriveCandidate& way : *ways_) least = std::min(least, way.offMost);
    look(least + kFits);
  }
  if (first_fitting == ways_->size() || pick < ways_->size()) waits_for_.clear();
  if (pick == ways_->size()) pick = free_loop;
  // For a while a car rather waits for a way that keeps to the ground than takes one that
  // does not; a car kept waiting long takes the best free way that only brushes the kerb.
  if (pick == ways_->size() && waited_frames_ < kPatientFrames) pick = first_fitting;
  // None fits: every way is needed to choose the least bad.
  if (pick == ways_->size()) {
    for (DriveCandidate& way : *ways_) Trace(way);
  }
  // A way that only brushes the kerb is taken after a while; one across the grass only where
  // no way keeps to the ground at all, or to end a wait on cars that wait in turn. Otherwise a
  // car whose ways are all shut waits for one: whatever stands on them moves on in time.
  const bool last_resort =
      first_fitting == ways_->size() || (waits_on_waiting && waited_frames_ >= kDeadlockFrames);
  if (pick == ways_->size()) {
    // The way whose worst stray is least, and of those the one that strays least in all.
    std::pair<float, float> least{std::numeric_limits<float>::max(), 0};
    for (std::size_t i = 0; i < ways_->size(); ++i) {
      const DriveCandidate& way = (*ways_)[i];
      if (!last_resort && way.offMost > kBrush) continue;
      const std::pair<float, float> cost{way.offMost, way.offGround};
      if (cost < least && !WayShut(way)) {
        least = cost;
        pick = i;
      }
    }
  }
  // Nothing that only brushes is free: it waits on the first way that fits.
  if (pick == ways_->size() && first_fitting < ways_->size() && !last_resort) pick = first_fitting;
  if (pick == ways_->size()) {
    pick = 0;
    float least = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < ways_->size(); ++i) {
      DriveCandidate& way = (*ways_)[i];
      int busy = 0;
      if (area) {
        for (const int k : EntersOf(way)) busy += Busy(area->keepOut[static_cast<std::size_t>(k)]) ? 1 : 0;
      }
      const float cost = way.offGround + 10.0f * static_cast<float>(busy);
      if (cost < least) {
        least = cost;
        pick = i;
      }
    }
  }
  const bool changed = way_ != pick || route_.empty();
  way_ = pick;
  if (!changed) return false;
  route_.assign((*ways_)[pick].route.begin(), (*ways_)[pick].route.end());
  if (!route_.empty()) route_.front().at = start_at_;
  ApplyRoute();
  return true;
}

void PathMover::ApplyRoute() {
  cusp_kept_ = false;
  // The fastest each point is taken: no faster round a bend than the tyres hold.
  corner_speed_.assign(route_.size(), maxSpeed);
  for (std::size_t i = 0; i < route_.size(); ++i) {
    const RoutePoint& a = route_[i > 0 ? i - 1 : i];
    const RoutePoint& b = route_[i + 1 < route_.size() ? i + 1 : i];
    const float ds = b.s - a.s;
    const float turn = std::abs(glm::radians(std::remainder(b.heading - a.heading, 360.0f)));
    float top = route_[i].reverse ? kReverseSpeed : maxSpeed;
    if (ds > 1e-4f && turn > 1e-4f) top = std::min(top, std::max(std::sqrt(kCornerGrip * ds / turn), kSlowestCorner));
    corner_speed_[i] = top;
  }
  footprint_->ClearRoute();
  footprint_->route.reserve(route_.size());
  const DriveCandidate* way = ways_ && way_ < ways_->size() ? &(*ways_)[way_] : nullptr;
  if (way && way->cover.size() == route_.size()) {
    footprint_->route.assign(way->cover.begin(), way->cover.end());
  } else {
    Covers(route_, footprint_->route);
  }
  along_ = 0;
  route_speed_ = 0;
  lead_length_ = lead_planned_;
  lead_time_ = 0;
}

bool PathMover::MaySetOff() {
  Footprint& own = *footprint_;
  for (const Footprint* other : ActiveFootprints(scene())) {
    if (other == &own) continue;
    // A car standing on the way, or one under way that will end up standing on it, keeps the
    // drive from starting: once started, nothing that set out earlier waits for this car.
    bool shut = false;
    if (const DriveCandidate* way = ways_ && way_ < ways_->size() ? &(*ways_)[way_] : nullptr; way && other->claim().empty()) {
      const GroundRect probe = other->routeTicket == 0 || other->route.empty() ? other->Now() : other->route.back();
      const float within = way->reach + glm::length(probe.half) + 1.0f;
      const glm::vec2 d = probe.center - way->middle;
      if (other->routeTicket == 0 && other->routeHeld > 0) {
        // a standing car holding ground: tested in full below
      } else if (glm::dot(d, d) > within * within) {
        continue;
      }
    }
    if (other->routeTicket == 0) {
      const GroundShape now = other->NowShape();
      for (std::size_t i = 0; i < own.route.size() && !shut; ++i) {
        if (i % Footprint::kRun == 0) {
          const glm::vec3 run = own.RouteRun(i);
          if (!other->Reaches(glm::vec2(run), run.z, now)) {
            i += Footprint::kRun - 1;
            continue;
          }
        }
        shut = other->Blocks(own.RouteShape(i), now);
      }
    } else if (!other->route.empty() && other->routeEndsStanding) {
      const GroundShape end_shape(other->route.back());
      const GroundRect& end = end_shape.rect;
      const float end_reach = end_shape.reach;
      for (std::size_t i = 0; i < own.route.size() && !shut; ++i) {
        if (i % Footprint::kRun == 0) {
          const glm::vec3 run = own.RouteRun(i);
          const float apart = run.z + end_reach + 0.05f;
          const glm::vec2 gap = glm::vec2(run) - end.center;
          if (glm::dot(gap, gap) > apart * apart) {
            i += Footprint::kRun - 1;
            continue;
          }
        }
        shut = Overlaps(own.RouteShape(i), end_shape);
      }
    }
    if (shut) {
      const auto* mover = other->gameObject().GetComponent<PathMover>();
      giving_way_to_ = mover && mover->enabled() ? mover : nullptr;
      return false;
    }
  }
  auto* area = scene().FindFirst<DriveArea>();
  own.routeTicket = area ? area->nextTicket++ : 1;
  return true;
}

void PathMover::HoldAhead(float speed) {
  Footprint& own = *footprint_;
  const std::size_t n = own.route.size();
  if (own.routeHeld >= n) return;
  giving_way_to_ = nullptr;
  // A waiting car looks again every few frames: the lot changes no faster than that.
  if (own.routeTicket == 0 && (start_checks_++ % kStartCheckFrames != 0 || !MaySetOff())) {
    // Another way may fit the lot as it is now; looked for once a second.
    if (++waited_frames_ % 60 == 0) ChooseWay();
    return;
  }
  // A car that stood waiting last frame looks again every few frames.
  if (waiting_ && speed == 0 && ++hold_checks_ % kHoldCheckFrames != 0) return;
  float reach = along_ + speed * speed / (2 * std::max(acceleration, 1.0f)) + kClearAhead;
  if (along_ < lead_length_) reach = std::max(reach, lead_length_ + kClearAhead + kRouteStep);
  const auto& others = ActiveFootprints(scene());
  // Ground a car that set out earlier still has to drive over may be crossed, but only whole:
  // this car never stops on it, so the earlier one never waits for it for long.
  std::size_t commit = own.routeHeld;
  bool crossing = false;
  near_.resize(others.size());
  for (std::size_t i = own.routeHeld; i < n && (route_[i].s <= reach || crossing); ++i) {
    if (i == own.routeHeld || i % Footprint::kRun == 0) {
      // Which cars the run of points from here may meet at all, looked at once for the run.
      // Nothing moves within the call: where each car stands is taken once, with the first run.
      const bool first_run = i == own.routeHeld;
      const glm::vec3 run = own.RouteRun(i);
      for (std::size_t k = 0; k < others.size(); ++k) {
        const Footprint* other = others[k];
        if (other == &own) continue;
        Near& near = near_[k];
        if (first_run) {
          near.now = other->NowShape();
          near.earlier = other->routeTicket != 0 && other->routeTicket < own.routeTicket;
        }
        near.blocks = other->Reaches(glm::vec2(run), run.z, near.now);
        near.wants = near.earlier && other->MayWant(glm::vec2(run), run.z, near.wants_from, near.wants_to);
      }
    }
    const GroundShape r = own.RouteShape(i);
    const Footprint* blocker = nullptr;
    crossing = false;
    for (std::size_t k = 0; k < others.size(); ++k) {
      const Footprint* other = others[k];
      if (other == &own) continue;
      Near& near = near_[k];
      if (near.blocks && other->Blocks(r, near.now)) {
        blocker = other;
        break;
      }
      if (!crossing && near.wants && other->WantsBetween(r, near.wants_from, near.wants_to, near.crossed)) {
        crossing = true;
      }
    }
    if (blocker) {
      const auto* mover = blocker->gameObject().GetComponent<PathMover>();
      giving_way_to_ = mover && mover->enabled() ? mover : nullptr;
      break;
    }
    if (!crossing) commit = i + 1;
  }
  // The timed start cannot stop part way, so it is held whole or not at all: a car waiting to
  // back out holds nothing another car may need.
  if (along_ < lead_length_ && commit < n && route_[commit - (commit > 0 ? 1 : 0)].s < lead_length_ + kClearAhead) {
    return;
  }
  own.routeHeld = commit;
}

void PathMover::DriveRoute(float dt) {
  GameObject& self = gameObject();
  Footprint& own = *footprint_;
  HoldAhead(std::abs(route_speed_));
  const float end = route_.back().s;
  const float held = own.routeHeld > 0 ? route_[std::min(own.routeHeld, route_.size()) - 1].s : along_;
  waiting_ = false;
  if (along_ < lead_length_) {
    // The lead-in is timed and has no stop in it: it starts only once it is held whole.
    if (held < std::min(end, lead_length_ + kClearAhead)) {
      waiting_ = true;
      route_speed_ = 0;
      return;
    }
    lead_time_ += dt;
    const float t = lead_seconds_ > 0 ? std::min(lead_time_ / lead_seconds_, 1.0f) : 1.0f;
    const float before = along_;
    along_ = t >= 1 ? lead_length_ : lead_length_ * Evaluate(Ease::InSine, t);
    route_speed_ = t >= 1 ? 0 : -(along_ - before) / dt;
  } else {
    const auto next = std::upper_bound(route_.begin(), route_.end(), along_,
                                       [](float s, const RoutePoint& p) { return s < p.s; });
    const auto index = static_cast<std::size_t>(std::min(next - route_.begin(), static_cast<std::ptrdiff_t>(route_.size() - 1)));
    const bool reverse = route_[index].reverse;
    // Where the car changes between forward and back it comes to rest. The first change past
    // a point is the first past any earlier point with no change between: kept while the car
    // drives up to it, not looked for along the whole route each frame.
    if (!cusp_kept_ || index < cusp_from_ || index >= cusp_next_) {
      cusp_kept_ = true;
      cusp_from_ = index;
      cusp_next_ = route_.size();
      for (std::size_t j = index; j < route_.size(); ++j) {
        if (route_[j].reverse != reverse) {
          cusp_next_ = j;
          break;
        }
      }
    }
    const float cusp = cusp_next_ < route_.size() ? route_[cusp_next_ - 1].s : end;
    const float stop = std::min({held, end, cusp});
    float speed = std::abs(route_speed_);
    const float braking = 2 * std::max(acceleration, 1.0f);
    float goal = std::min(reverse ? kReverseSpeed : maxSpeed, std::sqrt(braking * std::max(stop - along_, 0.0f)));
    // Slows in time for the bends ahead.
    const float preview = along_ + speed * speed / braking + 1;
    for (std::size_t k = index; k < route_.size() && route_[k].s <= preview; ++k) {
      goal = std::min(goal, std::sqrt(corner_speed_[k] * corner_speed_[k] + braking * std::max(route_[k].s - along_, 0.0f)));
    }
    speed = goal > speed ? std::min(goal, speed + acceleration * dt) : std::max(goal, speed - braking * dt);
    const float step = speed * dt;
    if (step >= stop - along_) {
      along_ = std::max(along_, stop);
    } else {
      along_ += step;
    }
    route_speed_ = reverse ? -speed : speed;
    waiting_ = held < end && stop == held && along_ >= held - 1e-4f;
    if (waiting_) route_speed_ = 0;
  }
  const RoutePoint at = RouteAt(route_, along_);
  self.SetPosition({at.at.x, self.position().y, at.at.y});
  self.SetRotation(glm::angleAxis(glm::radians(at.heading), glm::vec3(0, 1, 0)));
  // The ground behind is let go; the point the car stands at and the next still cover it.
  while (own.routePassed + 1 < own.routeHeld && route_[own.routePassed + 1].s <= along_) ++own.routePassed;
}

void PathMover::DropRoute() {
  waits_for_.clear();
  route_.clear();
  cusp_kept_ = false;
  corner_speed_.clear();
  along_ = 0;
  route_speed_ = 0;
  lead_length_ = 0;
  if (footprint_) {
    footprint_->ClearRoute();
    footprint_->routeTicket = 0;
  }
}

void PathMover::ShowPath() {
  auto* debug = host().Find<DebugDraw>();
  if (!debug) return;
  DebugPicture picture;
  const glm::vec4 colour = waiting_ ? kWaitingColour : kPathColour;
  const glm::vec3 lift{0, 0.15f, 0};
  if (footprint_ && !route_.empty()) {
    const float y = gameObject().position().y;
    for (std::size_t i = 1; i < route_.size(); ++i) {
      if (route_[i].s < along_) continue;
      picture.lines.push_back({glm::vec3(route_[i - 1].at.x, y, route_[i - 1].at.y) + lift,
                               glm::vec3(route_[i].at.x, y, route_[i].at.y) + lift, colour});
    }
    picture.spheres.push_back({glm::vec3(route_.back().at.x, y, route_.back().at.y) + lift, 0.3f, colour});
  } else {
    const auto& corners = follower_.corners();
    for (std::size_t i = 1; i < corners.size(); ++i) picture.lines.push_back({corners[i - 1] + lift, corners[i] + lift, colour});
    if (!corners.empty()) picture.spheres.push_back({corners.back() + lift, 0.3f, colour});
  }
  debug->Show(this, std::move(picture));
}

void PathMover::OnCreate() {
  // Room for the longest plans a lot makes, taken once, so that no plan later allocates.
  follower_.Reserve(320);
  route_.reserve(kScratchRoom);
  corner_speed_.reserve(kScratchRoom);
  near_.reserve(64);
  waits_for_.reserve(16);
}

void PathMover::OnSwitchedOff() {
  giving_way_to_ = nullptr;
  waiting_ = false;
  DropRoute();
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
  if (!footprint_ && turnRadius > 0) {
    footprint_ = gameObject().GetComponent<Footprint>();
    if (footprint_) footprint_->ReserveRoute(kScratchRoom);
  }
  const bool on_route = footprint_ && turnRadius > 0;
  if (resumed) {
    follower_.Halt();
    planned_ = false;
    plan_fixed_ = false;
    if (on_route) DropRoute();
  }

  if (!destination_) destination_ = gameObject().GetComponent<PathDestination>();
  if (!destination_) return;
  if (destination_->target.orders() != order_) {
    order_ = destination_->target.orders();
    arrived_ = false;
    planned_ = false;
    plan_fixed_ = false;
    follower_.Clear();
    if (on_route) DropRoute();
  }

  GameObject* target = destination_->target.get();
  if (!target || target->isDestroyed()) {
    follower_.Clear();
    if (on_route) DropRoute();
    giving_way_to_ = nullptr;
    waiting_ = false;
    if (auto* debug = host().Find<DebugDraw>()) debug->Forget(this);
    return;
  }
  if (!canMove) {
    follower_.Halt();
    // A car told to stand lets go of the ground ahead; it keeps only where it stands.
    if (on_route && !route_.empty()) {
      DropRoute();
      planned_ = false;
    }
    giving_way_to_ = nullptr;
    waiting_ = false;
    return;
  }
  if (arrived_ || time.deltaTime <= 0) return;

  const glm::vec3 goal = target->position();
  if (on_route) {
    if (!planned_ || glm::distance(goal, planned_goal_) > replanDistance) PlanRoute(goal);
    if (!route_.empty()) DriveRoute(time.deltaTime);
    ShowPath();
    if (route_.empty() || along_ >= route_.back().s) {
      arrived_ = true;
      route_speed_ = 0;
      giving_way_to_ = nullptr;
      waiting_ = false;
      DropRoute();
      OnTargetReached.Raise();
      if (auto* debug = host().Find<DebugDraw>()) debug->Forget(this);
    }
    return;
  }

  since_plan_ += time.deltaTime;
  const bool stale = since_plan_ >= replanInterval && !plan_fixed_;
  if (!planned_ || stale || glm::distance(goal, planned_goal_) > replanDistance) Plan(goal);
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
