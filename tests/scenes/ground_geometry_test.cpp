/*
 * Checks the flat geometry behind the ground: cutting polygons into triangles, testing points,
 * finding crossing edges and turning rectangles. Triangulation is judged by what any correct cut
 * must satisfy, such as winding and total area, and not by which triangles were chosen. The
 * remaining tests use small shapes whose answers can be worked out by hand.
 */
#include "scenes/ground_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace parklot::area {
namespace {

using Polygon = std::vector<glm::vec2>;

// Positive when b lies counter-clockwise from a: (1,0) and (0,1) give 1, swapped they give -1.
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

struct TriangulateCase {
  const char* name;
  Polygon polygon;
  // A simple polygon of n corners gives n - 2 triangles, so the L with 6 gives 4. A corner on a
  // straight edge adds none: those 5 corners give 2.
  std::size_t triangles;
};

TEST(GroundGeometry, TriangulationCoversThePolygonExactlyWithCounterClockwiseTriangles) {
  const TriangulateCase cases[] = {
      {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 2},
      {"square clockwise", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, 2},
      {"L shape", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}, 4},
      {"plus-shaped lot", {{-3.6f, -16}, {3.6f, -16}, {3.6f, 0}, {9, 0}, {9, 23}, {14, 23}, {14, 27}, {-14, 27},
                           {-14, 23}, {-9, 23}, {-9, 0}, {-3.6f, 0}}, 10},
      {"corner on a straight edge", {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}, 2},
      {"too few points", {{0, 0}, {1, 1}}, 0},
  };
  for (const auto& c : cases) {
    const auto triangles = Triangulate(c.polygon);
    EXPECT_EQ(triangles.size(), c.triangles) << c.name;
    float covered = 0;
    for (const auto& t : triangles) {
      const float twice = Cross(t[1] - t[0], t[2] - t[0]);
      EXPECT_GT(twice, 0) << c.name << ": every triangle winds counter-clockwise";
      covered += twice * 0.5f;
      const glm::vec2 centre = (t[0] + t[1] + t[2]) / 3.0f;
      EXPECT_TRUE(PolygonContains(c.polygon, centre)) << c.name << ": no triangle lies outside";
    }
    // Triangles that overlap would push the sum above the area of the polygon, and gaps would
    // leave it below.
    EXPECT_NEAR(covered, std::abs(SignedArea(c.polygon)), 1e-3f) << c.name;
  }
}

TEST(GroundGeometry, PointsInsideOutsideAndOnTheEdge) {
  const Polygon l_shape{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
  EXPECT_TRUE(PolygonContains(l_shape, {0.5f, 3}));
  EXPECT_TRUE(PolygonContains(l_shape, {3, 0.5f}));
  EXPECT_FALSE(PolygonContains(l_shape, {3, 3})) << "the notch of the L";
  EXPECT_TRUE(PolygonContains(l_shape, {4, 0.5f})) << "the edge counts as inside";
  EXPECT_FALSE(PolygonContains(l_shape, {-0.1f, 2}));
}

TEST(GroundGeometry, CrossingEdgesAreFound) {
  EXPECT_TRUE(SelfIntersects({{0, 0}, {4, 4}, {4, 0}, {0, 4}})) << "a bow tie";
  EXPECT_FALSE(SelfIntersects({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  EXPECT_FALSE(SelfIntersects({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}));
  // The edges to and from (2,-1) cross the base at x = 2.4 and x = 1.6.
  EXPECT_TRUE(SelfIntersects({{0, 0}, {4, 0}, {4, 4}, {2, -1}, {0, 4}})) << "a spike back through the base";
}

TEST(GroundGeometry, RectanglesTurnWithTheirHeading) {
  // A stall of 2 across and 5 deep facing +x (heading 90): it reaches 2.5 along x, 1 along z.
  const GroundRect stall{{10, 0}, 90, {2, 5}};
  EXPECT_TRUE(stall.Contains({12.4f, 0.9f}));
  // With the heading ignored, this point would be inside, as the stall would then reach 2.5 along
  // z.
  EXPECT_FALSE(stall.Contains({10, 1.2f}));
  EXPECT_FALSE(stall.Contains({12.7f, 0}));
  EXPECT_NEAR(HeadingForward(90).x, 1, 1e-6f) << "a positive turn is clockwise seen from above";
  EXPECT_NEAR(HeadingRight(0).x, 1, 1e-6f);
  for (const glm::vec2 corner : stall.Corners()) {
    // Taking the distance from the centre makes the check independent of the order of the corners.
    EXPECT_NEAR(std::abs(corner.x - 10), 2.5f, 1e-5f);
    EXPECT_NEAR(std::abs(corner.y), 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace parklot::area
