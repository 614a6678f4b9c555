#pragma once
// The free-driving prototype car: it plans paths over the navigation mesh as lists of corner
// points, steers its front wheels toward the next point, drives all four wheels under a speed
// limit in wheel revolutions per minute and brakes when too fast, when told to stop or when
// it has nowhere to go. With `Patrol` and no `CustomDestination` it wanders for ever.
//
// The scene supplies the car's `RigidBody` on this object, the four wheel colliders and
// their models, `carFront`, `FinalTarget` and a navigation mesh with named areas. A car
// missing a wheel collider, `carFront` or `FinalTarget` says so in the log and stays still.

#include "platform/object.h"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace parklot {

class WheelCollider;

class CarAI : public Component {
 public:
  // The four driven wheels; the front two steer.
  WheelCollider* frontLeft = nullptr;
  WheelCollider* frontRight = nullptr;
  WheelCollider* backLeft = nullptr;
  WheelCollider* backRight = nullptr;
  // The visible wheel models, posed from their colliders.
  GameObject* wheelFL = nullptr;
  GameObject* wheelFR = nullptr;
  GameObject* wheelBL = nullptr;
  GameObject* wheelBR = nullptr;
  // Distances to waypoints and the starts of paths are measured from here.
  GameObject* carFront = nullptr;
  // The navigation-mesh areas the car may use; "AllAreas" first means every area.
  std::vector<std::string> NavMeshLayers;
  int MaxSteeringAngle = 45;  // degrees at full sideways offset
  int MaxRPM = 150;
  bool ShowGizmos = false;    // draws the waypoints and the field of view (debug_draw.h)
  bool Debugger = false;      // writes the car's decisions to the log
  bool Patrol = true;         // random paths when there is no custom destination
  GameObject* CustomDestination = nullptr;  // when set, every new path leads to it
  GameObject* FinalTarget = nullptr;        // steered to whenever no waypoint is pending
  bool move = true;           // a sensor clears it to stop the car and sets it to let it go

  // Appends one random path to the waypoints, or logs why it could not.
  void RandomPath();
  // Appends one path to where `destination` is now, or logs why it could not.
  void CustomPath(const GameObject& destination);
  // Whether `pos` lies within the field of view looking along `direction` from `source`.
  bool CheckForAngle(const glm::vec3& pos, const glm::vec3& source, const glm::vec3& direction) const;

  // What the car is doing, for tools and tests.
  const std::vector<glm::vec3>& Waypoints() const { return waypoints; }
  int CurrentWayPoint() const { return currentWayPoint; }
  const glm::vec3& PositionToFollow() const { return PostionToFollow; }
  bool MovementAllowed() const { return allowMovement; }
  int AreaMask() const { return NavMeshLayerBite; }
  float SpeedLimit() const { return LocalMaxSpeed; }

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnSwitchedOff() override;
  void OnDestroyed() override;

 private:
  struct PathStart {
    glm::vec3 start;
    glm::vec3 heading;
  };

  bool CheckSetup() const;
  void PoseWheels();
  void Steer();
  void ManageWaypoints();
  void Drive();
  void Brake();
  void MakeNewPath();
  PathStart StartOfNextPath() const;
  void ShowPicture();
  void HidePicture();
  void debug(std::string_view text, bool IsCritical) const;

  glm::vec3 PostionToFollow{0};
  int currentWayPoint = 0;
  float AIFOV = 60;
  bool allowMovement = true;
  int NavMeshLayerBite = 0;
  std::vector<glm::vec3> waypoints;
  float LocalMaxSpeed = 0;
  float MovementTorque = 1;
  bool ready_ = false;
};

}  // namespace parklot
