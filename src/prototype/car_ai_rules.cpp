/*
 * Turns plain values into the car's decisions, with no state kept between calls; TrimWaypoints
 * alone changes its arguments. The results feed one another: the steering angle sets the speed
 * limit, and the limit with the mean wheel speed selects the pedal. The mesh is used only to look
 * up area names.
 */
#include "prototype/car_ai_rules.h"

#include "platform/navigation.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace parklot::car_ai {
namespace {

constexpr float kTightRightTurn = 15;
constexpr float kTightTurnRpm = 100;
constexpr float kBrakeAbove = 1.25f;
constexpr std::size_t kMostWaypoints = 30;
constexpr int kWaypointsBehindToTrim = 2;
constexpr int kWaypointsAheadToPlan = 3;

// An area mask holds 32 bits; a mesh index beyond them wraps around.
int AreaBit(int index) { return static_cast<int>(std::uint32_t{1} << (static_cast<std::uint32_t>(index) % 32u)); }

// A missing mesh gives the same -1 as an unknown name, so callers need one test.
int IndexOf(const NavMesh* mesh, const std::string& name) { return mesh ? mesh->AreaIndex(name) : -1; }

}  // namespace

// Areas with indices 0 and 3 give 1 | 8 = 9. Without a mesh, every listed name ends up in
// `unknown` and the mask stays 0.
AreaMask AreaMaskOf(const std::vector<std::string>& names, const NavMesh* mesh) {
  AreaMask result;
  if (names.empty() || names.front() == kEveryArea) {
    result.mask = -1;
    return result;
  }
  for (const std::string& name : names) {
    const int index = IndexOf(mesh, name);
    if (index < 0) {
      result.unknown.push_back(name);
      continue;
    }
    result.mask |= AreaBit(index);
  }
  return result;
}

int SampleMaskOf(const std::vector<std::string>& names, const NavMesh* mesh, int areaMask) {
  const int index = names.empty() ? -1 : IndexOf(mesh, names.front());
  return index < 0 ? areaMask : AreaBit(index);
}

float SteeringAngle(const glm::vec3& local, float maxSteeringAngle) {
  const float length = glm::length(local);
  // Written as a negation so that a NaN length also gives 0.
  if (!(length > 0)) return 0;
  return local.x / length * maxSteeringAngle;
}

float SpeedLimit(float steeringAngle, int maxRpm) {
  return steeringAngle > kTightRightTurn ? kTightTurnRpm : static_cast<float>(maxRpm);
}

int AverageRpm(const std::array<float, 4>& rpms) {
  const float mean = (rpms[0] + rpms[1] + rpms[2] + rpms[3]) * 0.25f;
  if (!std::isfinite(mean)) return 0;
  // Far beyond any real wheel, but the cast to int must stay defined.
  return static_cast<int>(std::trunc(std::clamp(mean, -1e9f, 1e9f)));
}

// With a limit of 150, 149 accelerates, 150 to 187 coasts and 188 brakes, since 150 * 1.25 =
// 187.5.
Pedal ChoosePedal(int averageRpm, float limit) {
  const float average = static_cast<float>(averageRpm);
  if (limit > average) return Pedal::Accelerate;
  if (average < limit * kBrakeAbove) return Pedal::Coast;
  return Pedal::Brake;
}

glm::vec3 NormalisedOrZero(const glm::vec3& v) {
  const float length = glm::length(v);
  return length > 0.00001f ? v / length : glm::vec3(0);
}

// `direction` must have unit length, or the dot product is not a cosine.
float AngleFrom(const glm::vec3& point, const glm::vec3& source, const glm::vec3& direction) {
  // Rounding can carry the dot product of two unit vectors just past 1, where the arc cosine
  // has no value; a point dead ahead must still count as ahead.
  const float cosine = glm::dot(NormalisedOrZero(point - source), direction);
  return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
}

bool WantsNewPath(int currentWayPoint, std::size_t waypointCount) {
  // The count is made signed before subtracting; unsigned, an empty list would wrap around instead
  // of giving -3. With 10 waypoints, index 6 still waits and index 7 plans.
  return currentWayPoint >= static_cast<int>(waypointCount) - kWaypointsAheadToPlan;
}

bool TrimWaypoints(std::vector<glm::vec3>& waypoints, int& currentWayPoint) {
  if (currentWayPoint < kWaypointsBehindToTrim || waypoints.size() <= kMostWaypoints) return false;
  waypoints.erase(waypoints.begin());
  // Keeps the index on the same point after the erase: 31 points at index 5 become 30 at index 4.
  --currentWayPoint;
  return true;
}

}  // namespace parklot::car_ai
