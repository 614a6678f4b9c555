#pragma once
// The shortest drive between two poses for a vehicle that cannot turn tighter than a given
// radius and only drives forward: at most three pieces, each a full-lock turn or a straight.
// Poses are on the ground plane as (x, z) with a heading in degrees about y (0 faces +z,
// positive turns clockwise seen from above), as everywhere in the world.

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace parklot {

struct GroundPose {
  glm::vec2 position{0};  // (x, z)
  float heading = 0;      // degrees
};

struct TurningPath {
  float length = 0;
  float largestTurn = 0;  // degrees of the longest single turn; above 180 the drive loops
  // Points along the drive every `step` units or closer, the start and the end included.
  std::vector<glm::vec2> points;
};

// None for a radius or a step that is not a positive number.
// The pose reached by backing `distance` units from `from` on a circle of `radius`, the nose
// swinging clockwise for `bend` 1, anticlockwise for -1, straight for 0.
GroundPose BackUp(const GroundPose& from, float distance, float radius, int bend);

std::optional<TurningPath> ShortestTurningPath(const GroundPose& from, const GroundPose& to, float radius,
                                               float step = 0.25f);
// The same into `path` (the room of its points kept between calls); false, leaving `path` as
// it was, where the optional form gives none.
bool ShortestTurningPath(const GroundPose& from, const GroundPose& to, float radius, TurningPath& path,
                         float step = 0.25f);

}  // namespace parklot
