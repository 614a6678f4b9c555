/*
 * Answers rectangle and polygon questions on the ground, with a vec2's y holding the world z.
 * Nearly everything rests on the sign of a cross product, which is positive for a left turn in the
 * (x, z) plane. Points on an edge count as inside and touching edges count as meeting, within
 * small tolerances. The functions keep no state.
 */
#include "scenes/ground_geometry.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace parklot::area {
namespace {

float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// The value compared is twice the triangle's area, not a distance, so very short edges also count
// as straight. For (0,0), (1,0), (1,1) it is 1, a left turn.
int Orientation(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  const float v = Cross(b - a, c - a);
  if (std::abs(v) < 1e-7f) return 0;
  return v > 0 ? 1 : -1;
}

// Tests only the segment's bounding box, so it means something only after Orientation has found
// the three points in line.
bool OnSegment(glm::vec2 a, glm::vec2 b, glm::vec2 p) {
  return std::min(a.x, b.x) - 1e-6f <= p.x && p.x <= std::max(a.x, b.x) + 1e-6f &&
         std::min(a.y, b.y) - 1e-6f <= p.y && p.y <= std::max(a.y, b.y) + 1e-6f;
}

bool SegmentsMeet(glm::vec2 p1, glm::vec2 p2, glm::vec2 q1, glm::vec2 q2) {
  const int o1 = Orientation(p1, p2, q1);
  const int o2 = Orientation(p1, p2, q2);
  const int o3 = Orientation(q1, q2, p1);
  const int o4 = Orientation(q1, q2, p2);
  // Each segment's ends lie on different sides of the other; the return below catches ends that
  // touch and segments that overlap in line.
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && OnSegment(p1, p2, q1)) || (o2 == 0 && OnSegment(p1, p2, q2)) ||
         (o3 == 0 && OnSegment(q1, q2, p1)) || (o4 == 0 && OnSegment(q1, q2, p2));
}

// Needs a, b, c counter-clockwise; for the other winding the signs flip and inner points are
// refused.
bool InsideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

}  // namespace

// Sine goes to x and cosine to z, so heading 90 gives (1, 0), facing +x.
glm::vec2 HeadingForward(float heading) {
  const float r = glm::radians(heading);
  return {std::sin(r), std::cos(r)};
}

glm::vec2 HeadingRight(float heading) {
  const float r = glm::radians(heading);
  return {std::cos(r), -std::sin(r)};
}

std::array<glm::vec2, 4> GroundRect::Corners() const {
  const glm::vec2 across = HeadingRight(heading) * (size.x * 0.5f);
  const glm::vec2 along = HeadingForward(heading) * (size.y * 0.5f);
  // Counter-clockwise from the rear left: heading 0 and size (2, 4) give (-1,-2), (1,-2), (1,2),
  // (-1,2).
  return {centre - across - along, centre + across - along, centre + across + along, centre - across + along};
}

bool GroundRect::Contains(glm::vec2 point, float tolerance) const {
  const glm::vec2 d = point - centre;
  return std::abs(glm::dot(d, HeadingRight(heading))) <= size.x * 0.5f + tolerance &&
         std::abs(glm::dot(d, HeadingForward(heading))) <= size.y * 0.5f + tolerance;
}

float SignedArea(const std::vector<glm::vec2>& polygon) {
  float twice = 0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    twice += Cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  }
  return twice * 0.5f;
}

bool PolygonContains(const std::vector<glm::vec2>& polygon, glm::vec2 point) {
  bool inside = false;
  // For an empty polygon j wraps round, but the loop body never runs and the answer is false.
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const glm::vec2 a = polygon[i];
    const glm::vec2 b = polygon[j];
    if (Orientation(a, b, point) == 0 && OnSegment(a, b, point)) return true;  // on the edge
    // Counts edges crossed by a ray towards +x. The first test skips level edges, which also keeps
    // the division from meeting zero.
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

bool SelfIntersects(const std::vector<glm::vec2>& polygon) {
  const std::size_t n = polygon.size();
  if (n < 4) return false;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // Neighbouring edges share a corner and would always meet; the first and last edge are
      // neighbours too.
      const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
      if (neighbours) continue;
      if (SegmentsMeet(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n])) return true;
    }
  }
  return false;
}

std::vector<Triangle> Triangulate(const std::vector<glm::vec2>& polygon) {
  std::vector<Triangle> out;
  if (polygon.size() < 3) return out;
  // Corners on a straight edge would leave slivers of no area; they add nothing.
  std::vector<glm::vec2> ring;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const glm::vec2 a = polygon[(i + polygon.size() - 1) % polygon.size()];
    const glm::vec2 c = polygon[(i + 1) % polygon.size()];
    if (Orientation(a, polygon[i], c) != 0) ring.push_back(polygon[i]);
  }
  if (ring.size() < 3) return out;
  // The corner test and InsideTriangle below both rely on counter-clockwise order.
  if (SignedArea(ring) < 0) std::reverse(ring.begin(), ring.end());

  // Each pass clips one ear; a polygon that is not simple may have none left, and then the
  // rest is given up rather than looping for ever.
  while (ring.size() > 3) {
    const std::size_t n = ring.size();
    bool clipped = false;
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec2 a = ring[(i + n - 1) % n];
      const glm::vec2 b = ring[i];
      const glm::vec2 c = ring[(i + 1) % n];
      if (Cross(b - a, c - b) <= 0) continue;  // reflex or straight corner
      bool empty = true;
      for (std::size_t k = 0; k < n && empty; ++k) {
        const glm::vec2 p = ring[k];
        // Compared by position, so another corner at the same spot as one of the ear's does not
        // block it.
        if (p == a || p == b || p == c) continue;
        empty = !InsideTriangle(p, a, b, c);
      }
      if (!empty) continue;
      out.push_back({a, b, c});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      // The indices and n are stale after the erase, so the search starts again on the smaller
      // ring. Five corners take two clips and the final triangle.
      break;
    }
    if (!clipped) return out;
  }
  if (Cross(ring[1] - ring[0], ring[2] - ring[1]) > 0) out.push_back({ring[0], ring[1], ring[2]});
  return out;
}

}  // namespace parklot::area
