#pragma once
// Drives an object along a list of corner points: speeds up within its acceleration, slows
// down so it comes to rest at the last corner, never exceeds its top speed, and turns the
// object about the world's up axis to face where it goes. The path-finding mover and the
// navigation agent both drive with it.
//
// With a turning radius it drives like a car: it only ever moves the way it faces, steers
// toward a point a little ahead on the path no tighter than the radius, slows down for
// corners, and when a drive starts with the path well behind its side it first backs up
// turning until it faces the way to go. Past the last corner it keeps steering along the
// last leg, so it ends lined up with it.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <span>
#include <vector>

namespace parklot {

class GameObject;
class NavMesh;

struct DriveSettings {
  float maxSpeed = 4;       // units per second
  float acceleration = 8;   // units per second squared; 0 or less: full speed at once
  float turnSpeed = 360;    // degrees per second
  float turnRadius = 0;     // above 0: steers like a car with this smallest turning circle
  float cornerGrip = 3.5f;  // units per second squared of sideways pull a car takes in corners
};

// Where a driven object stands, so a drive can also be steered without one (to see ahead of
// time where it will go).
struct DrivePose {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
};

class PathFollower {
 public:
  // Follows the corners from the object's current position; the first corner is taken as the
  // start and skipped. Keeps the current speed, so a new plan does not jolt the drive.
  // A car (see DriveSettings::turnRadius) drives the legs up to corner `reverseTo` backwards.
  void Follow(std::span<const glm::vec3> corners, std::size_t reverseTo = 0);
  // Room for a path of this many corners, so following one never allocates.
  void Reserve(std::size_t corners) {
    corners_.reserve(corners);
    after_.reserve(corners);
    legs_.reserve(corners);
    units_.reserve(corners);
  }
  // Forgets the path and stands still.
  void Clear();
  // Keeps the path but stands still; the next drive starts from rest.
  void Halt() { speed_ = 0; }
  // The point `distance` further along the path than the one nearest `position`; past the
  // end, on along the last leg. Needs a path.
  glm::vec3 PointAhead(const glm::vec3& position, float distance) const;
  // Caps the speed for this frame, for a car that has to give way.
  void Yield(float speed) { yield_ = speed; }

  // Moves the object by one frame of `dt` seconds of game time.
  void Advance(GameObject& object, float dt, const DriveSettings& drive);
  // The same for a car (a turning radius above 0) standing at `pose`.
  void Advance(DrivePose& pose, float dt, const DriveSettings& drive);

  bool hasPath() const { return next_ < corners_.size(); }
  // Along the rest of the path from `position`; 0 once the last corner is reached.
  float RemainingDistance(const glm::vec3& position) const;
  bool reversing() const { return reversing_ || (next_ <= reverse_end_ && hasPath()); }
  // Signed: below 0 while backing up.
  float speed() const { return reversing() ? -speed_ : speed_; }
  const std::vector<glm::vec3>& corners() const { return corners_; }
  // The way a car turned by `rotation` faces, in degrees about y. The last answer is kept: a
  // drive traced ahead asks for the pose it has just steered to, and its next step starts there.
  float HeadingOf(const glm::quat& rotation);

 private:
  // Where every look ahead from a position starts: the point of the current leg nearest it,
  // and how far that lies from the leg's end.
  struct OnLeg {
    glm::vec3 at{0};
    float left = 0;
  };
  OnLeg NearestOnLeg(const glm::vec3& position) const;
  glm::vec3 AheadFrom(OnLeg from, float distance) const;
  void Steer(DrivePose& pose, float dt, const DriveSettings& drive);
  float LegsBetween(std::size_t from, std::size_t to) const;
  glm::vec3 PointOnLeg(const glm::vec3& position, float distance) const;

  std::vector<glm::vec3> corners_;
  std::vector<float> after_;  // length of the path from each corner to its end
  std::vector<float> legs_;   // length of the leg that ends at each corner (0 for the first)
  std::vector<glm::vec3> units_;  // the way that leg runs, where it is longer than a hair
  glm::vec3 last_way_{0, 0, 1};   // the way of the last leg longer than a hair
  bool heading_kept_ = false;
  glm::quat kept_rotation_{1, 0, 0, 0};
  float kept_heading_ = 0;
  std::size_t next_ = 0;
  std::size_t reverse_end_ = 0;  // 0: no reverse leg
  float speed_ = 0;
  float yield_ = -1;
  bool reversing_ = false;
  float reversed_ = 0;
};

// Plans a drive to `goal`: over the mesh on the mask when there is one, else in a straight
// line. Empty when the mesh has no path to the goal.
std::vector<glm::vec3> PlanDrive(const NavMesh* mesh, const glm::vec3& from, const glm::vec3& goal, int areaMask);
// The same into `corners` (its room kept between calls); false, and no corners, without a path.
bool PlanDrive(const NavMesh* mesh, const glm::vec3& from, const glm::vec3& goal, int areaMask,
               std::vector<glm::vec3>& corners);

}  // namespace parklot
