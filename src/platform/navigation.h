#pragma once
// The drivable ground of a scene as a navigation mesh, and path queries on it.
//
// The ground is a list of named areas, each a set of convex polygons on the ground plane.
// Areas are numbered in the order they are listed. An area mask has bit i for area i; -1 is
// every area. The path search filters by 16-bit polygon flags (each polygon carries the bit of
// its area), so a mesh holds at most 16 areas (indices 0 to 15) and mask bits 16 to 31 never
// match anything; building with more areas fails with a message instead. The agent radius is
// kept from the ground's outer edges only: an area left out of a mask is still ground, so a
// path may run along its border.
//
// Obstacles are convex polygons cut out of the ground (parking stalls, islands): no path
// enters them and the agent radius is kept from their edges as from the ground's own.
//
// The mesh of a scene lives in its `Navigation` component; `FindNavMesh` finds it.

#include "platform/object.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace parklot {

class Scene;

struct NavArea {
  std::string name;
  // Each polygon is convex, its points in either winding; y is the ground height there.
  // Where areas overlap, the one listed later takes the ground.
  std::vector<std::vector<glm::vec3>> polygons;

  // A rectangle from corner `min` to corner `max`, given as (x, z), at height y.
  NavArea& AddRectangle(glm::vec2 min, glm::vec2 max, float y = 0);
};

struct NavMeshSettings {
  float cellSize = 0.25f;     // horizontal grid step of the build; finer follows edges closer
  float cellHeight = 0.1f;    // vertical grid step
  float agentRadius = 0.5f;   // the mesh keeps this far from the ground's outer edges
  float agentHeight = 2.0f;
  float maxClimb = 0.4f;      // highest step between neighbouring ground pieces
  float maxSlope = 45.0f;     // degrees; steeper ground is not drivable
  // How far (horizontally) a path's end points may lie off the mesh and still be snapped on.
  float endpointSearch = 2.0f;
};

enum class NavPathStatus { Complete, Partial, Failed };

struct NavPath {
  // Partial: the goal cannot be reached on the mask; the corners lead to the nearest point.
  NavPathStatus status = NavPathStatus::Failed;
  std::vector<glm::vec3> corners;  // from the start to the end, both included

  bool found() const { return status != NavPathStatus::Failed; }
};

class NavMesh {
 public:
  static constexpr int kMaxAreas = 16;
  static constexpr int kAllAreas = -1;

  NavMesh();
  ~NavMesh();
  NavMesh(NavMesh&&) noexcept;
  NavMesh& operator=(NavMesh&&) noexcept;
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Replaces any earlier mesh. On failure the mesh is empty and BuildError says why.
  bool Build(const std::vector<NavArea>& areas, const NavMeshSettings& settings = {},
             const std::vector<std::vector<glm::vec3>>& obstacles = {});

  bool built() const { return query_ != nullptr; }
  const std::string& BuildError() const { return build_error_; }
  const NavMeshSettings& settings() const { return settings_; }
  int polygonCount() const { return polygon_count_; }

  // -1 for a name that is no area of this mesh.
  int AreaIndex(std::string_view name) const;

  // The nearest point of the mesh on the mask, when one lies within `maxDistance`.
  std::optional<glm::vec3> SamplePosition(glm::vec3 point, float maxDistance, int areaMask) const;

  NavPath CalculatePath(glm::vec3 from, glm::vec3 to, int areaMask) const;
  // The same into `corners`, whose room is kept from one call to the next.
  NavPathStatus CalculatePath(glm::vec3 from, glm::vec3 to, int areaMask, std::vector<glm::vec3>& corners) const;

  // The outline of every polygon of the mesh, for a debug view.
  std::vector<std::vector<glm::vec3>> Outlines() const;

 private:
  struct DetourMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
  };
  struct DetourQueryDeleter {
    void operator()(dtNavMeshQuery* query) const;
  };

  void Clear();

  std::vector<std::string> area_names_;
  NavMeshSettings settings_;
  std::string build_error_;
  int polygon_count_ = 0;
  std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh_;
  // A query keeps the scratch state of its searches, so each thread has its own: this one
  // for the thread the mesh serves, and one kept per thread for jobs (JobPool::InJob), made
  // for the mesh of this `serial_`.
  std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> query_;
  std::uint64_t serial_ = 0;
  dtNavMeshQuery* Query() const;
};

// Holds the scene's navigation mesh; the scene builder builds it from the area's ground.
class Navigation : public Component {
 public:
  NavMesh mesh;
};

// The mesh of the scene's first active `Navigation`, if it was built; otherwise nullptr.
NavMesh* FindNavMesh(Scene& scene);

}  // namespace parklot
