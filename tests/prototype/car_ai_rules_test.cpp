// The free-driving car's rules of thumb, each on its own: area masks, steering, the speed
// limit and pedals, the field of view and the length of the waypoint list.

#include "prototype/car_ai_rules.h"

#include "platform/navigation.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace parklot {
namespace {

using car_ai::Pedal;

// Three areas side by side along x. An area's place in this list is its bit in a mask: road is bit
// 0, grass bit 1 and gravel bit 2.
class AreaMaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<NavArea> areas(3);
    areas[0].name = "road";
    areas[0].AddRectangle({0, 0}, {10, 10});
    areas[1].name = "grass";
    areas[1].AddRectangle({10, 0}, {20, 10});
    areas[2].name = "gravel";
    areas[2].AddRectangle({20, 0}, {30, 10});
    ASSERT_TRUE(mesh.Build(areas)) << mesh.BuildError();
  }
  NavMesh mesh;
};

// "AllAreas" has its special meaning only as the first name, where it gives -1, all bits set, and
// the names after it are not looked at. Further down the list it is treated as an unknown area, so
// grass followed by "AllAreas" gives just the grass bit.
TEST_F(AreaMaskTest, TheCarsAreasMakeItsMask) {
  struct Case {
    std::vector<std::string> names;
    int mask;
    std::vector<std::string> unknown;
  };
  // Naming gravel twice sets the same bit once: 4 | 1 = 5. An empty list means every area, while a
  // list with only unknown names gives 0, no area at all.
  const std::vector<Case> cases{
      {{}, -1, {}},
      {{"AllAreas"}, -1, {}},
      {{"AllAreas", "grass"}, -1, {}},
      {{"road"}, 1 << 0, {}},
      {{"grass", "gravel"}, (1 << 1) | (1 << 2), {}},
      {{"gravel", "road", "gravel"}, (1 << 2) | (1 << 0), {}},
      // An unknown name adds nothing (shifting by its index of -1 would be undefined).
      {{"road", "lava"}, 1 << 0, {"lava"}},
      {{"grass", "AllAreas"}, 1 << 1, {"AllAreas"}},
      {{"lava"}, 0, {"lava"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.names));
    const car_ai::AreaMask got = car_ai::AreaMaskOf(c.names, &mesh);
    EXPECT_EQ(got.mask, c.mask);
    EXPECT_EQ(got.unknown, c.unknown);
  }
}

// With no mesh to look names up in, "road" is reported as unknown and adds no bit, but "AllAreas"
// still gives -1 because it needs no lookup.
TEST_F(AreaMaskTest, WithoutAMeshOnlyEveryAreaIsKnown) {
  EXPECT_EQ(car_ai::AreaMaskOf({"AllAreas"}, nullptr).mask, -1);
  EXPECT_EQ(car_ai::AreaMaskOf({"road"}, nullptr).mask, 0);
  EXPECT_EQ(car_ai::AreaMaskOf({"road"}, nullptr).unknown, std::vector<std::string>{"road"});
}

// Only the first name counts for the search: gravel then road gives 4, though the car itself may
// use both (5). If the first name is unknown, as with lava then grass, the car's own mask of 2 is
// used and the list is not searched further.
TEST_F(AreaMaskTest, RandomDestinationsAreSoughtOnTheFirstAreaAlone) {
  struct Case {
    std::vector<std::string> names;
    int carMask;
    int sampleMask;
  };
  const std::vector<Case> cases{
      {{"gravel", "road"}, (1 << 2) | 1, 1 << 2},
      {{"road"}, 1, 1},
      // "AllAreas" is no area of the mesh: the search covers the car's own mask instead.
      {{"AllAreas"}, -1, -1},
      {{"lava", "grass"}, 1 << 1, 1 << 1},
      {{}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.names));
    EXPECT_EQ(car_ai::SampleMaskOf(c.names, &mesh, c.carMask), c.sampleMask);
  }
}

// The angle is the maximum times x divided by the length of the local vector. For (3, 0, 4) the
// length is 5, so 3/5 of 45 gives 27, and a point straight to the side gives the full 45.
TEST(CarSteering, SteersByTheSidewaysShareOfTheWayToThePoint) {
  struct Case {
    glm::vec3 local;
    float angle;
  };
  const std::vector<Case> cases{
      {{0, 0, 10}, 0},
      {{10, 0, 0}, 45},
      {{-10, 0, 0}, -45},
      {{3, 0, 4}, 27},    // 3/5 of 45
      {{-3, 0, -4}, -27},  // behind to the left: still by the sideways share
      {{0, -0.6f, 0}, 0},
      {{0, 0, 0}, 0},  // the point at the car: no steering rather than 0/0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.local.x) + "," + ::testing::PrintToString(c.local.z));
    EXPECT_NEAR(car_ai::SteeringAngle(c.local, 45), c.angle, 1e-4f);
  }
  // Another maximum shows that the angle scales with it: 1/√2 of 30 is about 21.2.
  EXPECT_NEAR(car_ai::SteeringAngle({1, 0, 1}, 30), 30 / std::sqrt(2.0f), 1e-4f);
}

// The limit changes above 15 degrees, not at 15 itself, and only for positive angles, which are
// turns to the right.
TEST(CarSteering, OnlyATightRightTurnLowersTheSpeedLimit) {
  struct Case {
    float angle;
    float limit;
  };
  const std::vector<Case> cases{{0, 150}, {15, 150}, {15.01f, 100}, {45, 100}, {-15.01f, 150}, {-45, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(car_ai::SpeedLimit(c.angle, 150), c.limit);
  }
  EXPECT_EQ(car_ai::SpeedLimit(0, 80), 80);
  // The 100 replaces MaxRPM instead of capping it, so with a MaxRPM of 80 a tight right turn
  // raises the limit from 80 to 100.
  EXPECT_EQ(car_ai::SpeedLimit(30, 80), 100) << "the turn's limit holds even above a lower MaxRPM";
}

// The fraction is dropped, not rounded down: -42 / 4 = -10.5 becomes -10, and 6 / 4 = 1.5 becomes
// 1.
TEST(CarPedals, TheMeanWheelSpeedIsCutTowardZero) {
  struct Case {
    std::array<float, 4> rpms;
    int average;
  };
  // Converting NaN or a float beyond the range of int is undefined in C++, so the last two cases
  // pin what comes out instead: 0 for NaN, and a cap of 1000000000 for huge speeds.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases{
      {{100, 100, 100, 100}, 100},
      {{149.9f, 149.9f, 149.9f, 149.9f}, 149},
      {{-0.9f, -0.9f, -0.9f, -0.9f}, 0},
      {{-10, -12, -10, -10}, -10},
      {{0, 0, 0, 6}, 1},
      {{nan, 0, 0, 0}, 0},
      {{1e30f, 1e30f, 1e30f, 1e30f}, 1000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(car_ai::AverageRpm(c.rpms), c.average);
}

// Driving needs a speed strictly below the limit, and braking starts at 1.25 times it. For 150
// that is 187.5, so 187 still rolls and 188 brakes; for 100 it is exactly 125, which already
// brakes.
TEST(CarPedals, DriveUpToTheLimitRollBeyondItAndBrakeFromAQuarterOver) {
  struct Case {
    int average;
    float limit;
    Pedal pedal;
  };
  const std::vector<Case> cases{
      {0, 150, Pedal::Accelerate},     {149, 150, Pedal::Accelerate}, {150, 150, Pedal::Coast},
      {187, 150, Pedal::Coast},        {188, 150, Pedal::Brake},      {400, 150, Pedal::Brake},
      {124, 100, Pedal::Coast},        {125, 100, Pedal::Brake},      {-50, 100, Pedal::Accelerate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.average) + " of " + ::testing::PrintToString(c.limit));
    EXPECT_EQ(car_ai::ChoosePedal(c.average, c.limit), c.pedal);
  }
}

// The angle has no sign: a point to the left reads 90 just as one to the right would. With no
// direction to measure, the dot product is 0 and its arc cosine gives 90.
TEST(CarFieldOfView, MeasuresTheAngleFromTheHeading) {
  struct Case {
    glm::vec3 point;
    float degrees;
  };
  const glm::vec3 source{1, 0, 1};
  const glm::vec3 heading{0, 0, 1};
  const std::vector<Case> cases{
      {{1, 0, 11}, 0},  {{11, 0, 11}, 45}, {{-9, 0, 1}, 90}, {{1, 0, -5}, 180},
      {{1, 0, 1}, 90},  // the start itself: no direction at all
      {{1, 0, 1.000001f}, 90},  // closer than 0.00001 counts as the start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.point.x) + "," + ::testing::PrintToString(c.point.z));
    EXPECT_NEAR(car_ai::AngleFrom(c.point, source, heading), c.degrees, 1e-3f);
  }
}

// The arc cosine of anything over 1 is NaN, and rounding can push the dot product of two unit
// vectors there. The test looks for a heading where that really happens, so that it covers the
// case it is named for.
TEST(CarFieldOfView, APointDeadAheadIsAheadEvenWhenRoundingOvershoots) {
  // Find a heading whose normalised self has a dot product just over 1 in floats.
  glm::vec3 found{0};
  for (int i = 1; i < 10000 && found == glm::vec3(0); ++i) {
    const glm::vec3 v = glm::normalize(glm::vec3(0.37f * static_cast<float>(i), 0.11f, 1.3f));
    if (glm::dot(car_ai::NormalisedOrZero(v), v) > 1.0f) found = v;
  }
  // If no such heading turned up, the checks below would pass without testing anything, so the
  // test fails here instead.
  ASSERT_NE(found, glm::vec3(0)) << "no overshooting heading found";
  const float angle = car_ai::AngleFrom(found * 5.0f, glm::vec3(0), found);
  EXPECT_FALSE(std::isnan(angle));
  EXPECT_LT(angle, 1e-3f);
}

// What counts is the number of points minus the current index: 8 - 5 = 3 plans, 9 - 5 = 4 does
// not. In the last case the index is past the end; an unsigned 10 - 12 would wrap to a huge number
// and look like plenty left.
TEST(CarWaypoints, PlansWhenFewerThanFourAreLeftAhead) {
  struct Case {
    int current;
    std::size_t count;
    bool plan;
  };
  const std::vector<Case> cases{{0, 0, true}, {0, 2, true}, {0, 3, true},  {0, 4, false},
                                {1, 4, true}, {5, 8, true}, {5, 9, false}, {12, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.current) + " of " + ::testing::PrintToString(c.count));
    EXPECT_EQ(car_ai::WantsNewPath(c.current, c.count), c.plan);
  }
}

// A point is dropped only with more than 30 in the list and a current index of at least 2: 31
// points at index 2 lose one, while 30 points or index 1 lose none.
TEST(CarWaypoints, DropsTheOldestOnlyWhenLongAndTwoLieBehind) {
  struct Case {
    std::size_t count;
    int current;
    bool dropped;
  };
  const std::vector<Case> cases{{31, 2, true}, {45, 10, true}, {30, 10, false}, {31, 1, false}, {5, 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.count) + " at " + ::testing::PrintToString(c.current));
    std::vector<glm::vec3> waypoints;
    // Each point carries its own index as x, so a front of (1, 0, 0) afterwards shows that the
    // oldest point was the one removed.
    for (std::size_t i = 0; i < c.count; ++i) waypoints.push_back({static_cast<float>(i), 0, 0});
    // Removing the front shifts the rest down by one, so the index must go down with it.
    // Remembering the point itself catches an index left behind.
    const glm::vec3 target = waypoints[static_cast<std::size_t>(c.current)];
    int current = c.current;
    EXPECT_EQ(car_ai::TrimWaypoints(waypoints, current), c.dropped);
    EXPECT_EQ(waypoints.size(), c.dropped ? c.count - 1 : c.count);
    EXPECT_EQ(waypoints[static_cast<std::size_t>(current)], target) << "the car keeps driving to the same point";
    if (c.dropped) {
      EXPECT_EQ(waypoints.front(), glm::vec3(1, 0, 0));
    }
  }
}

// Each call removes at most one point, so 40 points take ten calls to reach 30, and the index
// falls by the same ten, from 20 to 10.
TEST(CarWaypoints, ALongListShrinksOneAStepToThirty) {
  std::vector<glm::vec3> waypoints(40, glm::vec3(0));
  int current = 20;
  int drops = 0;
  while (car_ai::TrimWaypoints(waypoints, current)) ++drops;
  EXPECT_EQ(drops, 10);
  EXPECT_EQ(waypoints.size(), 30u);
  EXPECT_EQ(current, 10);
}

}  // namespace
}  // namespace parklot
