#pragma once
// Drives an object along a list of corner points: speeds up within its acceleration, slows
// down so it comes to rest at the last corner, never exceeds its top speed, and turns the
// object about the world's up axis to face where it goes. The path-finding mover and the
// navigation agent both drive with it.

#include <glm/vec3.hpp>

#include <vector>

namespace parklot {

class GameObject;
class NavMesh;

struct DriveSettings {
  float maxSpeed = 4;       // units per second
  float acceleration = 8;   // units per second squared; 0 or less: full speed at once
  float turnSpeed = 360;    // degrees per second
};

class PathFollower {
 public:
  // Follows the corners from the object's current position; the first corner is taken as the
  // start and skipped. Keeps the current speed, so a new plan does not jolt the drive.
  void Follow(std::vector<glm::vec3> corners);
  // Forgets the path and stands still.
  void Clear();
  // Keeps the path but stands still; the next drive starts from rest.
  void Halt() { speed_ = 0; }

  // Moves the object by one frame of `dt` seconds of game time.
  void Advance(GameObject& object, float dt, const DriveSettings& drive);

  bool hasPath() const { return next_ < corners_.size(); }
  // Along the rest of the path from `position`; 0 once the last corner is reached.
  float RemainingDistance(const glm::vec3& position) const;
  float speed() const { return speed_; }
  const std::vector<glm::vec3>& corners() const { return corners_; }

 private:
  std::vector<glm::vec3> corners_;
  std::size_t next_ = 0;
  float speed_ = 0;
};

// Plans a drive to `goal`: over the mesh on the mask when there is one, else in a straight
// line. Empty when the mesh has no path to the goal.
std::vector<glm::vec3> PlanDrive(const NavMesh* mesh, const glm::vec3& from, const glm::vec3& goal, int areaMask);

}  // namespace parklot
