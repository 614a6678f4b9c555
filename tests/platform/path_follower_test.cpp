// The follower's looks ahead and headings, which it keeps from one step to the next: a new
// path or a new rotation must be seen at once.

#include "platform/path_follower.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <vector>

namespace parklot {
namespace {

glm::quat Turned(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

TEST(PathFollowerTest, HeadingIsWorkedOutAgainForEachNewRotation) {
  PathFollower follower;
  // Repeats, a return to an earlier turn and both ends of the half turn.
  for (const float degrees : {30.0f, 30.0f, -100.0f, 30.0f, 179.5f, -179.5f, 0.0f, 0.0f, 90.0f}) {
    const glm::quat rotation = Turned(degrees);
    const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    EXPECT_EQ(follower.HeadingOf(rotation), glm::degrees(std::atan2(f.x, f.z))) << degrees;
    EXPECT_NEAR(follower.HeadingOf(rotation), degrees, 1e-3f) << degrees;
  }
}

TEST(PathFollowerTest, PointAheadFollowsTheLegsOfTheLatestPath) {
  PathFollower follower;
  struct Case {
    std::vector<glm::vec3> corners;
    glm::vec3 position;
    float distance;
    glm::vec3 expected;
  };
  // One follower for all, so a leg or a last way kept from an earlier path would show.
  const Case cases[] = {
      // Along the first leg from the point of it nearest the car.
      {{{0, 0, 0}, {0, 0, 4}}, {1, 0, 1}, 1, {0, 0, 2}},
      // Behind the leg's start: from the start.
      {{{0, 0, 0}, {0, 0, 4}}, {1, 0, -1}, 1, {0, 0, 1}},
      // Round a corner.
      {{{0, 0, 0}, {0, 0, 2}, {3, 0, 2}}, {0, 0, 1}, 2, {1, 0, 2}},
      // Past the end, on along the last leg, a leg of no length at the end passed over.
      {{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}}, {0, 0, 0}, 5, {5, 0, 0}},
      {{{0, 0, 0}, {0, 0, 4}}, {0, 0, 0}, 6, {0, 0, 6}},
      // A path of one corner: from where the car stands.
      {{{0, 0, 3}}, {0, 0, 0}, 1, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    follower.Follow(c.corners);
    const glm::vec3 at = follower.PointAhead(c.position, c.distance);
    EXPECT_NEAR(at.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(at.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(at.z, c.expected.z, 1e-5f);
  }
}

}  // namespace
}  // namespace parklot
