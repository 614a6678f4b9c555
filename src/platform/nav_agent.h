#pragma once
// A navigation agent: told a point once, it plans over the scene's navigation mesh and drives
// there in game time, like the path-finding mover but to a fixed point. Without a mesh in the
// scene it drives straight to the point.

#include "platform/navigation.h"
#include "platform/object.h"
#include "platform/path_follower.h"

#include <glm/vec3.hpp>

#include <cstdint>

namespace parklot {

class NavAgent : public Component {
 public:
  float speed = 4;              // units per second
  float acceleration = 8;       // units per second squared
  float turnSpeed = 360;        // degrees per second
  float stoppingDistance = 0;   // stops this far short of the point
  int areaMask = NavMesh::kAllAreas;

  // False, and no drive, when the mesh has no path to the point; a partial path counts and
  // leads as close as the mesh allows.
  bool SetDestination(const glm::vec3& point);
  void ResetPath() { follower_.Clear(); }

  bool hasPath() const { return follower_.hasPath(); }
  const glm::vec3& destination() const { return destination_; }
  float remainingDistance() const { return follower_.RemainingDistance(gameObject().position()); }

 protected:
  void OnFrame() override;

 private:
  PathFollower follower_;
  glm::vec3 destination_{0};
  std::int64_t last_frame_ = -1;
};

}  // namespace parklot
