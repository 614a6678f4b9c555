// The lot as a driver sees it: how far a rectangle strays off the ground, and which stalls it
// passes over. Both look only at the cells of a grid near the rectangle, so they are held to
// the plain answer over every triangle and every stall.

#include "platform/drive_route.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace parklot {
namespace {

// Every triangle, for every point: what the grid must agree with.
float PlainOffGround(const DriveArea& area, const GroundRect& rect) {
  const auto corners = rect.Corners();
  float worst = 0;
  for (int i = 0; i < 8; ++i) {
    const glm::vec2 p = i < 4 ? corners[i] : (corners[i - 4] + corners[(i - 3) % 4]) * 0.5f;
    worst = std::max(worst, DistanceOutside(area.ground, p));
  }
  return worst;
}

std::vector<int> PlainEntered(const DriveArea& area, const GroundRect& rect, glm::vec2 start, glm::vec2 goal) {
  std::vector<int> out;
  for (std::size_t i = 0; i < area.keepOut.size(); ++i) {
    GroundRect stall = area.keepOut[i];
    stall.half -= DriveArea::kEdgeOfPaint;
    if (OverlapDepth(rect, stall) <= 0) continue;
    if (area.keepOut[i].Outside(start) == 0 || area.keepOut[i].Outside(goal) == 0) continue;
    out.push_back(static_cast<int>(i));
  }
  return out;
}

// An L of road (a lane up, a road across its top) in triangles of very different sizes, with
// a row of stalls down one side of the lane, one of them turned.
void MakeLot(DriveArea& area) {
  const auto quad = [&area](glm::vec2 a, glm::vec2 b) {
    area.ground.push_back({glm::vec2(a.x, a.y), glm::vec2(b.x, a.y), glm::vec2(b.x, b.y)});
    area.ground.push_back({glm::vec2(a.x, a.y), glm::vec2(b.x, b.y), glm::vec2(a.x, b.y)});
  };
  quad({-5.4f, -28}, {5.4f, 0});
  quad({-11, 0}, {11, 27});
  quad({-17.5f, 27}, {17.5f, 31});
  // A fan of thin slivers along one kerb, as a triangulation of a ragged edge gives.
  for (int i = 0; i < 8; ++i) {
    const float z = 2 + static_cast<float>(i) * 0.7f;
    area.ground.push_back({glm::vec2(11, z), glm::vec2(11.6f, z + 0.35f), glm::vec2(11, z + 0.7f)});
  }
  for (int i = 0; i < 6; ++i) area.keepOut.push_back({{-2.6f, 7 + 3.0f * static_cast<float>(i)}, {1.5f, 3.2f}, 90});
  area.keepOut.push_back({{4, 25.35f}, {1.5f, 3.2f}, -63});
}

TEST(DriveAreaTest, OffGroundAgreesWithEveryTriangleOnTheGroundAtItsEdgesAndFarOff) {
  DriveArea area;
  MakeLot(area);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(-22, 22), z(-32, 36), turn(-180, 180), size(0.2f, 2.6f);
  int inside = 0, outside = 0;
  for (int n = 0; n < 4000; ++n) {
    const GroundRect rect{{x(random), z(random)}, {size(random), size(random)}, turn(random)};
    const float plain = PlainOffGround(area, rect);
    EXPECT_EQ(area.OffGround(rect), plain) << "rectangle at " << rect.center.x << ", " << rect.center.y;
    (plain == 0 ? inside : outside)++;
  }
  // Rectangles just over each kerb and corner, where the answer is small but not zero.
  for (const glm::vec2 at : {glm::vec2(11.1f, 14), glm::vec2(10.9f, 27.2f), glm::vec2(5.5f, -0.2f), glm::vec2(-17.4f, 30.9f),
                             glm::vec2(11.55f, 4.5f), glm::vec2(0, -28.05f)}) {
    for (const float heading : {0.0f, 21.0f, 90.0f, 133.0f}) {
      const GroundRect rect{at, {1, 2.15f}, heading};
      EXPECT_EQ(area.OffGround(rect), PlainOffGround(area, rect)) << "at " << at.x << ", " << at.y << " turned " << heading;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 100);
}

// A car placed between two measured poses, as a drive places it between two points of its
// route: where the area says the ground between is open, no pose between strays off it. Round
// the lot's inside corners some steps dip off the ground between poses that are both on it;
// those must never be called open.
TEST(DriveAreaTest, GroundCalledOpenBetweenTwoPosesHoldsEveryPoseBetween) {
  DriveArea area;
  MakeLot(area);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> x(-14, 14), z(-4, 32), near(-3.5f, 3.5f), turn(-180, 180), step(-0.6f, 0.6f),
      swing(-30, 30);
  // Half of them round the lot's inside corners.
  const glm::vec2 corners[] = {{11, 27}, {-11, 27}, {5.4f, 0}, {-5.4f, 0}};
  int open = 0, dips = 0;
  for (int n = 0; n < 12000; ++n) {
    const glm::vec2 at = n % 2 ? glm::vec2(x(random), z(random)) : corners[(n / 2) % 4] + glm::vec2(near(random), near(random));
    const GroundRect from{at, {1, 2.2f}, turn(random)};
    const GroundRect to{from.center + glm::vec2(step(random), step(random)), from.half, from.heading + swing(random)};
    DriveArea::GroundCheck a, b;
    const bool on_both = area.OffGround(from, &a) == 0 && area.OffGround(to, &b) == 0;
    float worst = 0;
    for (int k = 1; k < 20; ++k) {
      const float t = static_cast<float>(k) / 20;
      const GroundRect between{from.center + (to.center - from.center) * t, from.half,
                               from.heading + std::remainder(to.heading - from.heading, 360.0f) * t};
      worst = std::max(worst, PlainOffGround(area, between));
    }
    if (on_both && worst > 0) ++dips;
    if (!on_both || !area.SweepsOpenGround(from, a, to, b)) continue;
    ++open;
    EXPECT_EQ(worst, 0.0f) << "from " << from.center.x << ", " << from.center.y << " turned " << from.heading;
  }
  EXPECT_GT(open, 1000);
  EXPECT_GT(dips, 0);
}

TEST(DriveAreaTest, EnteredNamesTheSameStallsInTheSameOrder) {
  DriveArea area;
  MakeLot(area);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(-14, 14), z(-4, 32), turn(-180, 180), size(0.3f, 2.5f);
  const glm::vec2 start{0, -4.6f};
  const glm::vec2 goal = area.keepOut[2].center;  // the stall a drive ends in is its own
  int entered = 0;
  for (int n = 0; n < 3000; ++n) {
    const GroundRect rect{{x(random), z(random)}, {size(random), size(random)}, turn(random)};
    std::pmr::vector<int> entered_here;
    area.Entered(rect, start, goal, entered_here);
    const std::vector<int> got(entered_here.begin(), entered_here.end());
    const std::vector<int> plain = PlainEntered(area, rect, start, goal);
    EXPECT_EQ(got, plain) << "rectangle at " << rect.center.x << ", " << rect.center.y;
    EXPECT_EQ(std::count(got.begin(), got.end(), 2), 0) << "the goal's own stall";
    entered += got.empty() ? 0 : 1;
  }
  EXPECT_GT(entered, 100);
  // Each stall is named once however many rectangles of a drive pass over it.
  std::pmr::vector<int> along;
  for (float z = 5; z < 24; z += 0.4f) area.Entered({{-2.6f, z}, {1, 2.15f}, 0}, start, goal, along);
  std::vector<int> once(along.begin(), along.end());
  std::sort(once.begin(), once.end());
  once.erase(std::unique(once.begin(), once.end()), once.end());
  EXPECT_EQ(along.size(), once.size());
  EXPECT_EQ(along.size(), 5u);
}

}  // namespace
}  // namespace parklot
