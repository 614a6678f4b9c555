/*
 * Drives the car in one fixed round per physics step: pose the wheels, steer, pick the point to
 * follow, set the torques, shorten the waypoint list. The parts talk through a few fields:
 * `waypoints` with `currentWayPoint`, `PostionToFollow`, `LocalMaxSpeed` and `allowMovement`. The
 * first frame must have worked out the area mask and passed the setup check before a round does
 * anything. New paths are appended to the end of the list while older points are still being
 * driven, and the frame callback only draws.
 */
#include "prototype/car_ai.h"

#include "platform/debug_draw.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "prototype/car_ai_rules.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <optional>
#include <utility>

namespace parklot {
namespace {

constexpr float kReachedDistance = 1;
constexpr float kRandomReach = 100;
constexpr float kSampleDistance = 150;
constexpr float kDriveTorque = 400;
constexpr float kBrakeTorque = 5000;
constexpr float kSubStepSpeed = 5;
constexpr int kSubStepsSlow = 12;
constexpr int kSubStepsFast = 15;
constexpr float kWaypointMarkRadius = 2;
constexpr float kViewRayLength = 10;

const glm::vec4 kPassed{0, 1, 0, 1};
const glm::vec4 kCurrent{0, 0, 1, 1};
const glm::vec4 kAhead{1, 0, 0, 1};
const glm::vec4 kViewRay{1, 1, 1, 1};

}  // namespace

void CarAI::OnCreate() {
  currentWayPoint = 0;
  allowMovement = true;
  move = true;
}

void CarAI::OnFirstFrame() {
  if (auto* body = gameObject().GetComponent<RigidBody>()) {
    body->SetCenterOfMass(glm::vec3(0));
  } else {
    log::Error("CarAI on '{}': no RigidBody on the car, so its wheels move nothing", gameObject().name());
  }
  // The mask is worked out once, here. Names added to `NavMeshLayers` later do not change it.
  const car_ai::AreaMask areas = car_ai::AreaMaskOf(NavMeshLayers, FindNavMesh(scene()));
  NavMeshLayerBite = areas.mask;
  for (const std::string& name : areas.unknown) {
    debug(fmt::format("Navigation area \"{}\" is not on the mesh and is left out of the area mask", name), false);
  }
  ready_ = CheckSetup();
}

// Looks at every reference instead of stopping at the first gap, so one run names all that is
// missing. The wheel models and `CustomDestination` are not required; the code that uses them
// tests for null.
bool CarAI::CheckSetup() const {
  const std::array<std::pair<const void*, const char*>, 6> needed{{{frontLeft, "frontLeft"},
                                                                   {frontRight, "frontRight"},
                                                                   {backLeft, "backLeft"},
                                                                   {backRight, "backRight"},
                                                                   {carFront, "carFront"},
                                                                   {FinalTarget, "FinalTarget"}}};
  bool complete = true;
  for (const auto& [reference, name] : needed) {
    if (reference) continue;
    log::Error("CarAI on '{}': {} is not set, so the car stays still", gameObject().name(), name);
    complete = false;
  }
  return complete;
}

// The order matters. Steer aims at the point ManageWaypoints chose on the step before, Drive needs
// the speed limit from Steer and the permission from ManageWaypoints, and trimming comes last
// because it shifts the list and its index.
void CarAI::OnPhysicsStep() {
  if (!ready_) return;
  PoseWheels();
  Steer();
  ManageWaypoints();
  Drive();
  car_ai::TrimWaypoints(waypoints, currentWayPoint);
}

void CarAI::PoseWheels() {
  const std::array<std::pair<WheelCollider*, GameObject*>, 4> wheels{
      {{frontLeft, wheelFL}, {frontRight, wheelFR}, {backLeft, wheelBL}, {backRight, wheelBR}}};
  for (const auto& [collider, model] : wheels) {
    collider->SetSubSteps(kSubStepSpeed, kSubStepsSlow, kSubStepsFast);
    if (!model) continue;
    const WheelPose pose = collider->worldPose();
    model->SetPosition(pose.position);
    model->SetRotation(pose.rotation);
  }
}

// With the default 45 degrees, a point at (3, 0, 4) in the car's space is 5 away and gives 3 / 5 *
// 45 = 27 degrees, which also lowers the limit to 100.
void CarAI::Steer() {
  const glm::vec3 local = gameObject().InverseTransformPoint(PostionToFollow);
  const float angle = car_ai::SteeringAngle(local, static_cast<float>(MaxSteeringAngle));
  LocalMaxSpeed = car_ai::SpeedLimit(angle, MaxRPM);
  frontLeft->steerAngle = angle;
  frontRight->steerAngle = angle;
}

void CarAI::ManageWaypoints() {
  const glm::vec3 front = carFront->position();
  if (currentWayPoint < static_cast<int>(waypoints.size())) {
    PostionToFollow = waypoints[static_cast<std::size_t>(currentWayPoint)];
    // Undoes what Drive or MakeNewPath cleared on an earlier step, so a car released by its sensor
    // starts again while a waypoint is pending.
    allowMovement = true;
    // Only the index moves on; `PostionToFollow` keeps the reached point until the next step.
    if (glm::distance(front, PostionToFollow) < kReachedDistance) ++currentWayPoint;
  } else {
    PostionToFollow = FinalTarget->position();
    if (glm::distance(front, PostionToFollow) < kReachedDistance) allowMovement = false;
  }
  // Tried again on every step for as long as it fails.
  if (car_ai::WantsNewPath(currentWayPoint, waypoints.size())) MakeNewPath();
}

void CarAI::Drive() {
  const std::array<WheelCollider*, 4> wheels{frontLeft, frontRight, backLeft, backRight};
  // Runs after ManageWaypoints, so a cleared `move` overrides the permission just given there.
  if (!move || !allowMovement) {
    allowMovement = false;
    Brake();
    return;
  }
  // Brake torque stays on a wheel until it is overwritten. Without this release, a car that had
  // braked once would be held while accelerating or rolling; the Brake case below sets it again in
  // the same step.
  for (WheelCollider* wheel : wheels) wheel->brakeTorque = 0;
  const int average = car_ai::AverageRpm({frontLeft->rpm(), frontRight->rpm(), backLeft->rpm(), backRight->rpm()});
  switch (car_ai::ChoosePedal(average, LocalMaxSpeed)) {
    case car_ai::Pedal::Accelerate:
      for (WheelCollider* wheel : wheels) wheel->motorTorque = MovementTorque * kDriveTorque;
      break;
    case car_ai::Pedal::Coast:
      for (WheelCollider* wheel : wheels) wheel->motorTorque = 0;
      break;
    case car_ai::Pedal::Brake:
      Brake();
      break;
  }
}

// The motor torque stays as it was; the brake is the stronger by far.
void CarAI::Brake() {
  for (WheelCollider* wheel : {frontLeft, frontRight, backLeft, backRight}) wheel->brakeTorque = kBrakeTorque;
}

// A custom destination wins over `Patrol`. With neither, clearing `allowMovement` here comes after
// ManageWaypoints has set it and before Drive reads it, so the car brakes on this same step.
void CarAI::MakeNewPath() {
  if (CustomDestination) {
    CustomPath(*CustomDestination);
  } else if (Patrol) {
    RandomPath();
  } else {
    debug("No custom destination assigned and Patrol is set to false", false);
    allowMovement = false;
  }
}

// Each path starts where the planned ones end, with the direction of the last leg as its heading:
// after (0, 0, 0) and (0, 0, 10) the heading is (0, 0, 1). An empty list starts from the car
// itself. `carFront` is tested because RandomPath and CustomPath are public and can be called on a
// car that failed its setup check.
CarAI::PathStart CarAI::StartOfNextPath() const {
  const glm::vec3 forward = carFront ? carFront->forward() : gameObject().forward();
  if (waypoints.empty()) return {carFront ? carFront->position() : gameObject().position(), forward};
  // Paths come with two corners or more, so a list that is not empty holds two at least.
  const glm::vec3& last = waypoints.back();
  if (waypoints.size() < 2) return {last, forward};
  return {last, car_ai::NormalisedOrZero(last - waypoints[waypoints.size() - 2])};
}

// Picks a point around the end of the list, moves it onto the mesh and plans a path there. A
// failed try leaves the list as it was, so the next physics step asks again.
void CarAI::RandomPath() {
  const PathStart from = StartOfNextPath();
  const glm::vec3 centre = waypoints.empty() ? gameObject().position() : waypoints.back();
  const glm::vec3 destination = centre + host().random().InsideUnitSphere() * kRandomReach;
  const NavMesh* mesh = FindNavMesh(scene());
  std::optional<glm::vec3> goal;
  NavPath path;
  if (mesh) {
    // The destination may be held to a narrower mask than the route: with two areas listed, it is
    // looked for on the first only, while the path may cross both.
    const int sampleMask = car_ai::SampleMaskOf(NavMeshLayers, mesh, NavMeshLayerBite);
    goal = mesh->SamplePosition(destination, kSampleDistance, sampleMask);
  }
  if (goal) path = mesh->CalculatePath(from.start, *goal, NavMeshLayerBite);
  // Without a mesh there is no goal either, so `mesh` is not used above. Three corners are the
  // least because `corners[2]` is read below.
  if (!goal || !path.found() || path.corners.size() < 3) {
    debug("Failed to generate a random path. Invalid Path. Generating a new one", false);
    return;
  }
  // One corner inside the field of view is enough: 75 degrees to the first and 40 to the second
  // passes.
  if (CheckForAngle(path.corners[1], from.start, from.heading) ||
      CheckForAngle(path.corners[2], from.start, from.heading)) {
    waypoints.insert(waypoints.end(), path.corners.begin(), path.corners.end());
    debug("Random Path generated successfully", false);
  } else {
    debug("Failed to generate a random path. Waypoints are outside the AIFOV. Generating a new one", false);
  }
}

// Unlike RandomPath, this searches for the goal on the car's whole mask and accepts a path of two
// corners. The destination's position is read once per call, so a moving one affects later paths
// only.
void CarAI::CustomPath(const GameObject& destination) {
  const PathStart from = StartOfNextPath();
  const NavMesh* mesh = FindNavMesh(scene());
  std::optional<glm::vec3> goal;
  NavPath path;
  if (mesh) goal = mesh->SamplePosition(destination.position(), kSampleDistance, NavMeshLayerBite);
  if (goal) path = mesh->CalculatePath(from.start, *goal, NavMeshLayerBite);
  if (!goal || !path.found()) {
    debug("Failed to generate a Custom path. Invalid Path. Generating a new one", false);
    return;
  }
  const std::vector<glm::vec3>& corners = path.corners;
  // The size tests must come before the indexing; a straight path of two corners is judged by
  // `corners[1]` alone.
  const bool accepted = (corners.size() > 1 && CheckForAngle(corners[1], from.start, from.heading)) ||
                        (corners.size() > 2 && CheckForAngle(corners[2], from.start, from.heading));
  if (accepted) {
    waypoints.insert(waypoints.end(), corners.begin(), corners.end());
    debug("Custom Path generated successfully", false);
  } else {
    debug("Failed to generate a Custom path. Waypoints are outside the AIFOV. Generating a new one", false);
  }
}

// `AIFOV` is the angle to each side, so 60 covers 120 degrees in all. A point that coincides with
// `source` counts as 90 degrees and fails.
bool CarAI::CheckForAngle(const glm::vec3& pos, const glm::vec3& source, const glm::vec3& direction) const {
  return car_ai::AngleFrom(pos, source, direction) < AIFOV;
}

void CarAI::OnFrame() {
  if (ShowGizmos) {
    ShowPicture();
  } else {
    HidePicture();
  }
}

// The picture is filed under this component's address, so it has to be withdrawn before that
// address goes out of use.
void CarAI::OnSwitchedOff() { HidePicture(); }
void CarAI::OnDestroyed() { HidePicture(); }

void CarAI::ShowPicture() {
  DebugDraw* draw = host().Find<DebugDraw>();
  if (!draw) return;
  DebugPicture picture;
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    const int index = static_cast<int>(i);
    // With `currentWayPoint` at 2, points 0 and 1 are drawn as passed, 2 as current and the rest
    // as ahead.
    const glm::vec4 colour = index < currentWayPoint ? kPassed : index == currentWayPoint ? kCurrent : kAhead;
    picture.spheres.push_back({waypoints[i], kWaypointMarkRadius, colour});
  }
  if (carFront) {
    const glm::vec3 from = carFront->position();
    const glm::vec3 forward = gameObject().forward();
    for (float side : {-1.0f, 1.0f}) {
      const glm::quat turn = glm::angleAxis(glm::radians(side * AIFOV), glm::vec3(0, 1, 0));
      picture.lines.push_back({from, from + turn * forward * kViewRayLength, kViewRay});
    }
  }
  draw->Show(this, std::move(picture));
}

void CarAI::HidePicture() {
  if (DebugDraw* draw = host().Find<DebugDraw>()) draw->Forget(this);
}

// Silent unless `Debugger` is set; setup errors go straight to the log and do not depend on it.
void CarAI::debug(std::string_view text, bool IsCritical) const {
  if (!Debugger) return;
  if (IsCritical) {
    log::Error("{}", text);
  } else {
    log::Info("{}", text);
  }
}

}  // namespace parklot
