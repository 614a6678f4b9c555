// The shortest forward drive between two poses within a turning radius.

#include "platform/turning_path.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace parklot {
namespace {

float Heading(glm::vec2 from, glm::vec2 to) { return glm::degrees(std::atan2(to.x - from.x, to.y - from.y)); }
float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

TEST(TurningPathTest, EndsOnTheGoalPoseNeverTurningTighterThanTheRadius) {
  struct Case {
    GroundPose from, to;
  };
  const Case cases[] = {
      {{{0, 0}, 0}, {{0, 10}, 0}},        // straight on
      {{{0, 0}, 0}, {{-5, 8}, -90}},      // into a stall on the left
      {{{0, 0}, 0}, {{6, 6}, 90}},        // a quarter turn right
      {{{0, 0}, 0}, {{0, -4}, 180}},      // turn back close by: needs a loop
      {{{2, 3}, 45}, {{2.5f, 3.5f}, 40}}, // almost where it stands
      {{{-1.7f, -2.6f}, 0}, {{-1.3f, 9}, -90}},
  };
  const float radius = 3.5f, step = 0.25f;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "to " << c.to.position.x << "," << c.to.position.y << " heading " << c.to.heading);
    const auto path = ShortestTurningPath(c.from, c.to, radius, step);
    ASSERT_TRUE(path);
    ASSERT_GE(path->points.size(), 2u);
    EXPECT_EQ(path->points.front(), c.from.position);
    EXPECT_EQ(path->points.back(), c.to.position);
    EXPECT_GE(path->length + 1e-3f, glm::distance(c.from.position, c.to.position));
    float driven = 0;
    float heading = c.from.heading;
    for (std::size_t i = 1; i < path->points.size(); ++i) {
      const float length = glm::distance(path->points[i - 1], path->points[i]);
      ASSERT_LE(length, step + 1e-3f);
      driven += length;
      if (length < 1e-4f) continue;
      const float next = Heading(path->points[i - 1], path->points[i]);
      // A chord of an arc turns half the arc's angle from the tangent at each end.
      EXPECT_LE(std::abs(Wrap(next - heading)), glm::degrees(length / radius) + 0.5f) << "at point " << i;
      heading = next;
    }
    EXPECT_NEAR(driven, path->length, 0.05f);
    EXPECT_LE(std::abs(Wrap(heading - c.to.heading)), glm::degrees(step / radius) * 0.5f + 0.5f);
  }
}

// The form that fills a kept path gives the same drive, whatever the path held before, and
// leaves the path alone where there is none.
TEST(TurningPathTest, AKeptPathIsRefilledWithTheSameDrive) {
  TurningPath kept;
  const GroundPose from{{0, 0}, 0};
  for (const GroundPose to : {GroundPose{{0, -4}, 180}, GroundPose{{6, 6}, 90}, GroundPose{{0, 12}, 0}}) {
    const auto fresh = ShortestTurningPath(from, to, 3.5f);
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(ShortestTurningPath(from, to, 3.5f, kept));
    EXPECT_EQ(kept.points, fresh->points);
    EXPECT_EQ(kept.length, fresh->length);
    EXPECT_EQ(kept.largestTurn, fresh->largestTurn);
  }
  const TurningPath before = kept;
  EXPECT_FALSE(ShortestTurningPath(from, {{0, 5}, 0}, -1, kept));
  EXPECT_EQ(kept.points, before.points);
}

TEST(TurningPathTest, NoPathForARadiusOrStepThatIsNotPositive) {
  EXPECT_FALSE(ShortestTurningPath({}, {{0, 5}, 0}, 0));
  EXPECT_FALSE(ShortestTurningPath({}, {{0, 5}, 0}, -2));
  EXPECT_FALSE(ShortestTurningPath({}, {{0, 5}, 0}, NAN));
  EXPECT_FALSE(ShortestTurningPath({}, {{0, 5}, 0}, 3, 0));
}

}  // namespace
}  // namespace parklot
