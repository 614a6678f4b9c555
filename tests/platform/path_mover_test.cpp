// The path-finding mover the cars drive with, and the navigation agent, on a small L-shaped
// lot in a headless host.

#include "platform/nav_agent.h"
#include "platform/navigation.h"
#include "platform/path_destination.h"
#include "platform/path_mover.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace parklot {
namespace {

// Lane A along x (0..30, z 0..6), lane B along z (x 0..6, z 6..30) and grass in the inner
// corner (6..20 both ways).
std::vector<NavArea> Lot() {
  std::vector<NavArea> areas(3);
  areas[0].name = "lane_a";
  areas[0].AddRectangle({0, 0}, {30, 6});
  areas[1].name = "lane_b";
  areas[1].AddRectangle({0, 6}, {6, 30});
  areas[2].name = "grass";
  areas[2].AddRectangle({6, 6}, {20, 20});
  return areas;
}

constexpr int kLanes = (1 << 0) | (1 << 1);

// The slack lets a car that brushes the inner corner at (6, 6) count as inside despite rounding.
bool InsideLanes(const glm::vec3& p) {
  const float slack = 0.01f;
  return (p.z <= 6 + slack && p.x >= -slack && p.x <= 30 + slack) || (p.x <= 6 + slack && p.z >= -slack);
}

// Taken down inside the handler, so it tells when and where the car was at the arrival itself,
// whatever it does afterwards.
struct Arrival {
  double gameTime;
  glm::vec3 position;
};

// A car with its destination and mover in a headless host, with each arrival recorded. Both bases
// have a Run, and the one of the test base is private, so the using declaration picks the host's.
// The members are public because the stop and go functions of one test reach them through a
// PathMoverTest reference, which protected access would not allow.
class PathMoverTest : public ::testing::Test, public testing::HostFixture {
 public:
  using testing::HostFixture::Run;

  void SetUp() override { MakeCar({5, 0, 3}); }

  // Not part of SetUp, so that a test can choose to drive without a mesh.
  void BuildLot() {
    auto& navigation = scene().CreateObject("navigation").AddComponent<Navigation>();
    ASSERT_TRUE(navigation.mesh.Build(Lot())) << navigation.mesh.BuildError();
  }

  void MakeCar(glm::vec3 at) {
    car = &scene().CreateObject("car");
    car->SetPosition(at);
    destination = &car->AddComponent<PathDestination>();
    mover = &car->AddComponent<PathMover>();
    mover->OnTargetReached.Join(this, [this] { arrivals.push_back({host->time().gameTime, car->position()}); });
  }

  // The target is an object rather than a position, so a test can move it while the car is under
  // way.
  GameObject& Point(glm::vec3 at) {
    GameObject& point = scene().CreateObject("point");
    point.SetPosition(at);
    return point;
  }

  // Runs frames until the car has arrived `count` times in all, or `limit` seconds passed.
  void RunUntilArrivals(std::size_t count, double limit = 20) {
    // Running into the limit is not reported here, so callers check the number of arrivals
    // afterwards.
    const double end = host->time().gameTime + limit;
    while (arrivals.size() < count && host->time().gameTime < end) Frame();
  }

  GameObject* car = nullptr;
  PathDestination* destination = nullptr;
  PathMover* mover = nullptr;
  std::vector<Arrival> arrivals;
};

TEST_F(PathMoverTest, DrivesTwentyUnitsAtTopSpeedFourInFiveToSixSecondsAndArrivesOnce) {
  // The run without a mesh has to come first, because the mesh built for the second one stays in
  // the scene.
  for (const bool with_mesh : {false, true}) {
    SCOPED_TRACE(with_mesh ? "over the mesh" : "without a mesh");
    if (with_mesh) BuildLot();
    car->SetPosition({5, 0, 3});
    arrivals.clear();
    const double start = host->time().gameTime;
    GameObject& goal = Point({25, 0, 3});
    destination->target = &goal;

    float fastest = 0;
    // Eight seconds of frames at 60 a second, well past the latest arrival allowed, so a second
    // arrival would be seen.
    for (int i = 0; i < 8 * 60; ++i) {
      const glm::vec3 before = car->position();
      Frame();
      // Distance covered in one frame divided by the length of that frame is the speed; the
      // greatest one must not pass maxSpeed, apart from rounding.
      fastest = std::max(fastest, glm::distance(before, car->position()) / host->time().deltaTime);
    }
    ASSERT_EQ(arrivals.size(), 1u);
    // 20 units at a top speed of 4 take 5 seconds; the sixth leaves room for getting up to speed
    // and slowing down.
    EXPECT_GE(arrivals[0].gameTime - start, 5.0);
    EXPECT_LE(arrivals[0].gameTime - start, 6.0);
    EXPECT_LE(fastest, mover->maxSpeed * 1.001f);
    EXPECT_LE(glm::distance(car->position(), goal.position()), mover->arrivalDistance + 0.01f);
    EXPECT_TRUE(mover->reachedEndOfPath());
  }
}

TEST_F(PathMoverTest, FollowsTheLanesRoundTheCornerFacingTheWayItDrives) {
  BuildLot();
  car->SetPosition({25, 0, 3});
  // Without the mask the shorter way would lead over the grass.
  mover->areaMask = kLanes;
  mover->maxSpeed = 6;
  GameObject& goal = Point({3, 0, 25});
  destination->target = &goal;

  bool left_lanes = false;
  bool faced_back_along_x = false;
  // The way round is about 38.5 units, some 6.4 seconds at speed 6, so 20 seconds only serve to
  // end a drive that went wrong.
  while (arrivals.empty() && host->time().gameTime < 20) {
    const glm::vec3 before = car->position();
    Frame();
    const glm::vec3 step = car->position() - before;
    left_lanes = left_lanes || !InsideLanes(car->position());
    // This stretch lies on the first leg, clear of the start at x 25, where the car still has to
    // turn round, and of the corner at x 6.
    if (car->position().x > 12 && car->position().x < 20) {
      // Heading toward -x (and a little +z, to the corner of the grass): between 180 and 360
      // degrees, as atan2(x, z) of the way it goes.
      EXPECT_GT(glm::dot(car->forward(), glm::normalize(step)), 0.9999f);
      // atan2 gives a negative angle for a step toward -x. The leg from (25, 3) to (6, 6) goes -19
      // in x and 3 in z, which is about -81 degrees, or 279 once 360 is added.
      const float heading = glm::degrees(std::atan2(step.x, step.z)) + 360;
      EXPECT_NEAR(car->localEulerAngles().y, heading, 0.1f);
      EXPECT_GT(heading, 270);
      faced_back_along_x = true;
    }
  }
  EXPECT_TRUE(faced_back_along_x);
  EXPECT_FALSE(left_lanes);
  ASSERT_EQ(arrivals.size(), 1u);
  // Facing along the last leg, from the corner of the grass up lane B.
  const auto& path = mover->path();
  ASSERT_GE(path.size(), 2u);
  // The last two points of the path give the direction of the final leg, which is why at least two
  // are asserted first.
  EXPECT_GT(glm::dot(car->forward(), glm::normalize(path.back() - path[path.size() - 2])), 0.9999f);
  EXPECT_LE(glm::distance(car->position(), goal.position()), mover->arrivalDistance + 0.01f);
}

TEST_F(PathMoverTest, TurnsClockwiseSeenFromAboveWithinItsTurnSpeed) {
  mover->turnSpeed = 90;
  car->SetPosition({0, 0, 0});
  GameObject& goal = Point({20, 0, 0});  // to the right of a car facing +z
  destination->target = &goal;
  Frame();
  float heading = car->localEulerAngles().y;
  EXPECT_GT(heading, 0);
  // At 90 degrees a second one frame of a sixtieth of a second may turn the car by 1.5 degrees at
  // most.
  EXPECT_LE(heading, 90.0f / 60 + 0.01f);
  Run(0.5);
  heading = car->localEulerAngles().y;
  // The single frame above and 30 frames of this half second make 31 frames of 1.5 degrees, so
  // 46.5.
  EXPECT_NEAR(heading, 90.0f * (31.0f / 60), 0.1f);
  Run(2);
  // Two more seconds would allow 180 degrees of turning, so a heading of 90 shows that the car
  // stops turning once it faces the target.
  EXPECT_NEAR(car->localEulerAngles().y, 90, 0.01f);
  EXPECT_NEAR(car->forward().x, 1, 1e-4f);
}

TEST_F(PathMoverTest, EachStopHoldsTheCarAndLettingGoStillEndsInOneArrival) {
  // A way to hold the car, paired with the way to let it go. The goal is passed in because each
  // pass of the loop makes a new one.
  struct Case {
    const char* what;
    std::function<void(PathMoverTest&)> stop;
    std::function<void(PathMoverTest&, GameObject& goal)> go;
  };
  const Case cases[] = {
      {"time scale 0", [](PathMoverTest& t) { t.host->time().SetTimeScale(0); },
       [](PathMoverTest& t, GameObject&) { t.host->time().SetTimeScale(1); }},
      {"canMove false", [](PathMoverTest& t) { t.mover->canMove = false; },
       [](PathMoverTest& t, GameObject&) { t.mover->canMove = true; }},
      {"mover disabled", [](PathMoverTest& t) { t.mover->SetEnabled(false); },
       [](PathMoverTest& t, GameObject&) { t.mover->SetEnabled(true); }},
      {"car switched off", [](PathMoverTest& t) { t.car->SetActive(false); },
       [](PathMoverTest& t, GameObject&) { t.car->SetActive(true); }},
      {"no target", [](PathMoverTest& t) { t.destination->target = nullptr; },
       [](PathMoverTest& t, GameObject& goal) { t.destination->target = &goal; }},
  };
  // The cases share one car, so each go has to undo its stop completely or the next case would
  // start with a car that cannot drive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car->SetPosition({5, 0, 3});
    arrivals.clear();
    GameObject& goal = Point({25, 0, 3});
    destination->target = &goal;
    Run(1);
    c.stop(*this);
    // The stop gets one frame to take effect before the position is noted; from then on the car
    // must not move at all, so the comparison is exact.
    Frame();
    const glm::vec3 held = car->position();
    Run(2);
    EXPECT_EQ(car->position(), held);
    EXPECT_TRUE(arrivals.empty());
    c.go(*this, goal);
    RunUntilArrivals(1);
    // Another second after the arrival would bring a repeated one to light.
    Run(1);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_LE(glm::distance(arrivals[0].position, goal.position()), mover->arrivalDistance + 0.01f);
  }
}

TEST_F(PathMoverTest, TargetClearedJustShortOfArrivalGivesNoArrivalAndTheNextDriveOnlyItsOwn) {
  BuildLot();
  GameObject& first = Point({25, 0, 3});
  GameObject& second = Point({3, 0, 25});
  destination->target = &first;
  while ((mover->remainingDistance() > 0.6f || host->time().gameTime < 0.5) && host->time().gameTime < 20) Frame();
  // The loop above ends with at most 0.6 left to drive, and not before half a second has passed,
  // so the order is withdrawn on the last stretch.
  destination->target = nullptr;
  Run(3);
  EXPECT_TRUE(arrivals.empty());
  const glm::vec3 left_at = car->position();
  // Makes sure that the car did stop outside the arrival distance; inside it, the lack of an
  // arrival would prove something else.
  EXPECT_GT(glm::distance(left_at, first.position()), mover->arrivalDistance);

  // Re-armed as the cars are: held first, then sent on.
  mover->canMove = false;
  destination->target = &second;
  Run(1);
  EXPECT_TRUE(arrivals.empty());
  EXPECT_EQ(car->position(), left_at);
  mover->canMove = true;
  RunUntilArrivals(1);
  Run(2);
  // A single arrival, at the second point, shows that nothing of the withdrawn order was left
  // over.
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_LE(glm::distance(arrivals[0].position, second.position()), mover->arrivalDistance + 0.01f);
}

TEST_F(PathMoverTest, PooledCarHearsOnlyOfItsOwnDrives) {
  BuildLot();
  GameObject& place = Point({25, 0, 3});
  GameObject& exit = Point({3, 0, 28});
  GameObject& bay = Point({3, 0, 10});

  // To the place, parked: the car holds and disables the mover.
  destination->target = &place;
  RunUntilArrivals(1);
  ASSERT_EQ(arrivals.size(), 1u);
  // A parked car is stopped in both ways, so the exit leg has to undo both; either one left in
  // place would hold it.
  mover->canMove = false;
  mover->SetEnabled(false);
  Run(1);

  // The exit leg, then back to the pool.
  destination->target = &exit;
  mover->maxSpeed = 10;
  mover->canMove = true;
  mover->SetEnabled(true);
  // The number counts from the start of the test, since the list is not cleared between the
  // drives.
  RunUntilArrivals(2);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_LE(glm::distance(arrivals[1].position, exit.position()), mover->arrivalDistance + 0.01f);
  car->SetActive(false);
  Run(1);

  // Taken again: re-armed at a bay with the mover still enabled, then sent to the same place.
  car->SetActive(true);
  car->SetPosition(bay.position());
  // The exit is still the target when the car is switched on again. No frame runs before the
  // target is cleared and canMove is off, so the mover has no chance to act on the old order.
  destination->target = nullptr;
  mover->canMove = false;
  mover->maxSpeed = 4;
  Run(3);
  EXPECT_EQ(arrivals.size(), 2u);
  // The same object as on the first drive: that arrival must not make this order count as already
  // done.
  destination->target = &place;
  Frame();
  mover->canMove = true;
  RunUntilArrivals(3);
  Run(2);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_LE(glm::distance(arrivals[2].position, place.position()), mover->arrivalDistance + 0.01f);
}

TEST_F(PathMoverTest, ArrivalComesOncePerOrderEvenForTheSameTarget) {
  GameObject& goal = Point({15, 0, 3});
  destination->target = &goal;
  RunUntilArrivals(1);
  // Standing at the goal for two seconds brings no further arrival. What makes a new order is the
  // assignment, even of the same pointer, so code that sets the target in each frame would give a
  // new order in each frame.
  Run(2);
  EXPECT_EQ(arrivals.size(), 1u);
  // Sent again where it already is: a new order, so a new arrival, on the next drive frame.
  destination->target = &goal;
  Frame();
  ASSERT_EQ(arrivals.size(), 2u);
  Run(2);
  EXPECT_EQ(arrivals.size(), 2u);
}

TEST_F(PathMoverTest, TargetWhereTheCarStandsArrivesOnlyOnceItMayDrive) {
  // The distance is already zero, so only canMove holds the arrival back; it must neither come
  // early nor get lost while the car waits.
  GameObject& here = Point(car->position());
  mover->canMove = false;
  destination->target = &here;
  Run(1);
  EXPECT_TRUE(arrivals.empty());
  mover->canMove = true;
  Frame();
  EXPECT_EQ(arrivals.size(), 1u);
}

TEST_F(PathMoverTest, FollowsATargetThatMoves) {
  BuildLot();
  GameObject& goal = Point({25, 0, 3});
  destination->target = &goal;
  Run(1);
  // The target is not assigned again, so this is still the first order and ends in one arrival.
  // The car is far from the old place: it started 20 units away and has driven for one second.
  goal.SetPosition({3, 0, 25});
  RunUntilArrivals(1);
  Run(1);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_LE(glm::distance(arrivals[0].position, goal.position()), mover->arrivalDistance + 0.01f);
}

class NavAgentTest : public ::testing::Test, public testing::HostFixture {
 public:
  using testing::HostFixture::Run;

  // The object belongs to the scene, so the reference holds as long as the object is not
  // destroyed.
  NavAgent& MakeAgent(glm::vec3 at) {
    GameObject& object = scene().CreateObject("agent");
    object.SetPosition(at);
    return object.AddComponent<NavAgent>();
  }
};

TEST_F(NavAgentTest, DrivesToItsDestinationOverTheMesh) {
  auto& navigation = scene().CreateObject("navigation").AddComponent<Navigation>();
  ASSERT_TRUE(navigation.mesh.Build(Lot())) << navigation.mesh.BuildError();
  NavAgent& agent = MakeAgent({25, 0, 3});
  agent.areaMask = kLanes;
  // The mask has to be set before this call for the path to keep to the lanes. The way round
  // measures about 38.5, two legs of 19.2 by way of (6, 6).
  ASSERT_TRUE(agent.SetDestination({3, 0, 25}));
  // Round the grass, well over the straight line's 31.1.
  EXPECT_GT(agent.remainingDistance(), 37);
  bool left_lanes = false;
  // The agent drops its path when it gets there, which ends the loop; the frame count of 20
  // seconds ends it if that never happens.
  for (int i = 0; i < 20 * 60 && agent.hasPath(); ++i) {
    Frame();
    left_lanes = left_lanes || !InsideLanes(agent.gameObject().position());
  }
  EXPECT_FALSE(agent.hasPath());
  EXPECT_FALSE(left_lanes);
  EXPECT_LT(glm::distance(agent.gameObject().position(), glm::vec3(3, 0, 25)), 0.02f);

  // Far off the mesh there is no path, and the agent stays where it is.
  const glm::vec3 stood = agent.gameObject().position();
  EXPECT_FALSE(agent.SetDestination({100, 0, 100}));
  Run(1);
  // The refused destination must not move the agent even slightly, hence the exact comparison.
  EXPECT_EQ(agent.gameObject().position(), stood);
}

// No Navigation is added to the scene, and SetDestination still succeeds.
TEST_F(NavAgentTest, WithoutAMeshDrivesStraight) {
  NavAgent& agent = MakeAgent({0, 0, 0});
  ASSERT_TRUE(agent.SetDestination({8, 0, 6}));
  for (int i = 0; i < 10 * 60 && agent.hasPath(); ++i) {
    Frame();
    const glm::vec3 p = agent.gameObject().position();
    // On the line from (0, 0) to (8, 6) x times 6 equals z times 8: halfway, at (4, 3), both are
    // 24. A step off the line makes the difference grow.
    EXPECT_NEAR(p.x * 6 - p.z * 8, 0, 1e-3f);
  }
  EXPECT_LT(glm::distance(agent.gameObject().position(), glm::vec3(8, 0, 6)), 1e-3f);
}

}  // namespace
}  // namespace parklot
