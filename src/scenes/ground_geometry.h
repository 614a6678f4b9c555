#pragma once
// Plane geometry on the ground (x, z): stall rectangles turned by a heading, and the simple
// polygons of the drivable ground.

#include <glm/vec2.hpp>

#include <array>
#include <vector>

namespace parklot::area {

// Unit vectors on the ground for a heading in degrees (0 faces +z, positive turns clockwise
// seen from above): the way it faces, and its right hand.
glm::vec2 HeadingForward(float heading);
glm::vec2 HeadingRight(float heading);

// A rectangle centred on `centre`, `size.x` across the heading and `size.y` along it.
struct GroundRect {
  glm::vec2 centre{0};
  float heading = 0;
  glm::vec2 size{1};

  std::array<glm::vec2, 4> Corners() const;
  bool Contains(glm::vec2 point, float tolerance = 1e-3f) const;
};

// Positive for counter-clockwise points in the (x, z) plane.
float SignedArea(const std::vector<glm::vec2>& polygon);
bool PolygonContains(const std::vector<glm::vec2>& polygon, glm::vec2 point);
// Whether two edges that are not neighbours cross or touch.
bool SelfIntersects(const std::vector<glm::vec2>& polygon);

using Triangle = std::array<glm::vec2, 3>;
// Ear clipping of a simple polygon. Every triangle comes out counter-clockwise seen from
// above (x to the right, z up the page), whatever the polygon's own winding; a consumer that
// wants the other winding swaps two corners. Empty for fewer than three points.
std::vector<Triangle> Triangulate(const std::vector<glm::vec2>& polygon);

}  // namespace parklot::area
