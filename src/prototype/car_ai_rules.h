#pragma once
// The free-driving car's rules of thumb, apart from the car so each can be checked alone:
// which areas it may use, how it steers and holds its speed, which path corners it accepts
// and how it keeps its list of corners short.

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace parklot {

class NavMesh;

namespace car_ai {

// As the first name of a car's areas: every area of the mesh.
inline constexpr const char* kEveryArea = "AllAreas";

struct AreaMask {
  int mask = 0;
  std::vector<std::string> unknown;  // names the mesh has no area for; they add nothing
};

// Every area (-1) when the list is empty or starts with "AllAreas"; otherwise the bit of each
// listed area.
AreaMask AreaMaskOf(const std::vector<std::string>& names, const NavMesh* mesh);

// The mask random destinations are looked for on: the single bit of the first listed area;
// when the first name is no area of the mesh ("AllAreas" among them), the car's own mask.
int SampleMaskOf(const std::vector<std::string>& names, const NavMesh* mesh, int areaMask);

// Degrees toward a point given in the car's space: its sideways share of the distance times
// the largest angle; positive to the right. A point at the car itself gives no steering.
float SteeringAngle(const glm::vec3& local, float maxSteeringAngle);

// Wheel revolutions per minute allowed while steering by `steeringAngle`: a right turn of
// more than 15 degrees is taken at 100; a left turn of any angle keeps `maxRpm`.
float SpeedLimit(float steeringAngle, int maxRpm);

// The wheels' mean speed, cut toward zero to whole revolutions per minute.
int AverageRpm(const std::array<float, 4>& rpms);

enum class Pedal { Accelerate, Coast, Brake };

// Below the limit: drive; from the limit to just under 1.25 times it: let the car roll;
// beyond: brake.
Pedal ChoosePedal(int averageRpm, float limit);

// The unit vector along `v`, or the zero vector when `v` is no longer than 0.00001.
glm::vec3 NormalisedOrZero(const glm::vec3& v);

// Degrees between `direction` and the way from `source` to `point`; 90 when the two points
// coincide.
float AngleFrom(const glm::vec3& point, const glm::vec3& source, const glm::vec3& direction);

// True when fewer than four waypoints are left ahead, so the car plans its next path.
bool WantsNewPath(int currentWayPoint, std::size_t waypointCount);

// Drops the oldest waypoint when more than 30 are kept and at least two lie behind the car;
// one per call. True when it dropped one.
bool TrimWaypoints(std::vector<glm::vec3>& waypoints, int& currentWayPoint);

}  // namespace car_ai
}  // namespace parklot
