#pragma once
// A car's drive laid out ahead of time: the poses it passes through, a point every few
// centimetres of travel. A car drives its route exactly, so the ground it will cover is known
// before it moves and can be held against other cars (see footprint.h), and a route can be
// checked against the lot before it is taken: on the drivable ground all along, and into no
// stall or bay other than the ones it starts from and ends in.

#include "platform/footprint.h"
#include "platform/kept_memory.h"
#include "platform/object.h"
#include "platform/path_follower.h"
#include "platform/turning_path.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <unordered_map>
#include <vector>

namespace parklot {

struct RoutePoint {
  glm::vec2 at{0};  // (x, z)
  float heading = 0;  // degrees, the way the car faces (also while it backs up)
  float s = 0;        // units of travel from the start of the route
  bool reverse = false;  // the car reaches this point backing up
};

// The pose `s` units along the route, between its points; the ends past either end.
RoutePoint RouteAt(const std::vector<RoutePoint>& route, float s);

// Appends to `route` where a car following `corners` with `drive` would go from `pose` if
// nothing held it up, a point every `step` units of travel, and ends `arrival` short of the
// last corner, as a drive arrives. The first corner is taken as the start, as by the follower.
void TraceDrive(DrivePose pose, std::span<const glm::vec3> corners, std::size_t reverseTo, const DriveSettings& drive,
                float arrival, float step, std::vector<RoutePoint>& route);

// The ground's triangles, seen from above.
using GroundTriangle = std::array<glm::vec2, 3>;
// Whether `point` lies in the triangle, its edges included, whichever its winding.
bool InsideTriangle(const GroundTriangle& triangle, glm::vec2 point);
// How far `point` lies from the nearest edge of the triangle.
float EdgeDistance(const GroundTriangle& triangle, glm::vec2 point);
// How far `point` lies outside all the triangles, measured over every one; 0 inside any.
float DistanceOutside(const std::vector<GroundTriangle>& triangles, glm::vec2 point);

// One way a drive may go, with what it costs the lot: how far it strays off the ground in all,
// and which stalls or bays (indices into DriveArea::keepOut) it passes over. Its lists take
// their room from the memory it is made with, for a kept way the area's (DriveArea::memory);
// moves keep it.
struct DriveCandidate {
  DriveCandidate() : DriveCandidate(std::pmr::get_default_resource()) {}
  explicit DriveCandidate(std::pmr::memory_resource* memory)
      : route(memory), cover(memory), coverAxes(memory), runs(memory), enters(memory), corners(memory), lead(memory) {}
  DriveCandidate(DriveCandidate&&) = default;
  DriveCandidate& operator=(DriveCandidate&&) = default;
  // A copy's lists would take their room from the heap, whatever the original's: copies are
  // made field by field, with the memory meant.
  DriveCandidate(const DriveCandidate&) = delete;
  DriveCandidate& operator=(const DriveCandidate&) = delete;

  std::pmr::vector<RoutePoint> route;
  std::pmr::vector<GroundRect> cover;  // what the car covers from each point to the next
  std::pmr::vector<glm::vec3> coverAxes;  // forward (x, y) and half diagonal (z) of each; right is (y, -x)
  glm::vec2 middle{0};            // a circle round all of that
  float reach = 0;
  // Circles round each run of kCoverRun covers: centre (x, y) and radius (z).
  static constexpr std::size_t kCoverRun = 16;
  std::pmr::vector<glm::vec3> runs;
  float offGround = 0;
  float offMost = 0;  // the furthest any point strays
  float turning = 0;  // degrees turned in all, either way: above a full turn it loops
  std::pmr::vector<int> enters;  // worked out only when a choice needs it
  bool entersKnown = false;
  // How it is laid out, until it is traced. A car of another size measures the same layout:
  // its copy names the way it was laid out as (`laidOut`), which holds the corners and the
  // lead, and holds none of its own.
  bool traced = false;
  GroundPose from;
  float y = 0;
  std::pmr::vector<glm::vec3> corners;
  std::size_t reverseTo = 0;
  std::pmr::vector<RoutePoint> lead;
  const DriveCandidate* laidOut = nullptr;
  const std::pmr::vector<glm::vec3>& layoutCorners() const { return laidOut ? laidOut->corners : corners; }
  const std::pmr::vector<RoutePoint>& layoutLead() const { return laidOut ? laidOut->lead : lead; }
  glm::vec2 start{0};
  glm::vec2 goal{0};
  float goalHeading = 0;
  bool inStall = false;
};
using DriveWays = std::pmr::vector<DriveCandidate>;

// The lot as a driver sees it: where wheels may go, and the stalls and bays that only the car
// using them may enter. Built with the scene; routes planned over it are kept, since the same
// drives come again and again.
class DriveArea : public Component {
 public:
  using Triangle = GroundTriangle;
  std::vector<Triangle> ground;
  std::vector<GroundRect> keepOut;
  // How much of each side of a stall or bay a passing car may cross: the room a car standing in
  // it leaves at its sides (none at its mouth and back, which it may fill).
  static constexpr glm::vec2 kEdgeOfPaint{0.25f, 0};

  // What OffGround learnt of a rectangle on the way: how far inside the ground all of it lies
  // at the least, where the grid tells that at once (else 0), or else the cell wholly on the
  // ground each corner and side middle (corners first) lies in, or -1.
  struct GroundCheck {
    float clear = 0;
    std::array<std::int32_t, 8> cells{};
  };
  // How far the rectangle's corners and the middles of its sides lie outside the ground;
  // `check`, when given, is filled in.
  // Safe from several threads at once once Index() has run.
  float OffGround(const GroundRect& rect, GroundCheck* check = nullptr) const;
  // True when a car moving between two rectangles measured with OffGround stays wholly on the
  // ground: it moves less than one of them lies inside, or keeps every corner and side middle
  // in cells wholly on the ground (the same cell or side by side). Nothing between needs
  // measuring then.
  bool SweepsOpenGround(const GroundRect& from, const GroundCheck& a, const GroundRect& to, const GroundCheck& b) const;
  // Adds to `out` (once each) the stalls and bays the rectangle passes over, other than the
  // ones holding `start` or `goal`.
  void Entered(const GroundRect& rect, glm::vec2 start, glm::vec2 goal, std::pmr::vector<int>& out) const;

  // Builds the grids OffGround and Entered look things up in, from `ground` and `keepOut`. They
  // build them on first use, but ways measured on several threads need them built first.
  void Index() const {
    if (!indexed_) Build();
  }

  // Where the kept drives below take their room, the job pool's threads as well: they are kept
  // as long as the area, and a steady game that meets a drive for the first time (another car
  // size, another stall) adds to them without going to the heap.
  KeptMemory memory;
  // Per start, goal and car size: the ways, copies of a layout (below) that name it.
  std::pmr::unordered_map<std::uint64_t, DriveWays> kept{&memory};
  // The same ways as laid out, before any car measured them: shared by cars of every size.
  std::pmr::unordered_map<std::uint64_t, DriveWays> layouts{&memory};
  std::uint64_t nextTicket = 1;
  // Traced drives by the way they were laid out, shared by cars of every size.
  std::pmr::unordered_map<std::uint64_t, std::pmr::vector<RoutePoint>> traces{&memory};

 private:
  // Every way a car thinks of is measured against the ground and the stalls point by point:
  // a grid of square cells names what lies in each, so a test looks only at its neighbours.
  // Built on first use from `ground` and `keepOut`, which are set once, with the scene.
  struct Grid {
    glm::vec2 low{0};
    int columns = 0;
    int rows = 0;
    float cell = 1;
    std::vector<std::uint32_t> start;  // per cell, into `items`; one more at the end
    std::vector<std::uint32_t> items;
    std::vector<bool> whole;  // the cell lies wholly on the ground (ground only)
    std::vector<float> clear;  // and at least this far inside it
    bool Contains(int column, int row) const { return column >= 0 && row >= 0 && column < columns && row < rows; }
  };
  template <typename Box>
  static void Fill(Grid& grid, std::size_t count, Box box);
  void Build() const;
  mutable bool indexed_ = false;
  mutable Grid ground_grid_;
  mutable Grid stall_grid_;
  mutable std::vector<std::uint32_t> near_;  // scratch: stalls near one rectangle
};

}  // namespace parklot
