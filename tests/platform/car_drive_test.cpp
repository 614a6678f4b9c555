// The path mover driving like a car: turns no tighter than its radius, never turns on the
// spot, lines up with its target's facing at the end (a stall's, or an exit's road out), backs
// up into a tight stall, and gives way to other footprints.

#include "platform/footprint.h"
#include "platform/navigation.h"
#include "platform/path_destination.h"
#include "platform/path_mover.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace parklot {
namespace {

constexpr float kRadius = 2.6f;

float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }

class CarDriveTest : public ::testing::Test, public testing::HostFixture {
 public:
  // An open yard 30 x 20 with one stall cut out of it on the right-hand edge.
  void BuildYard() {
    NavArea yard{"yard", {}};
    yard.AddRectangle({0, 0}, {30, 20});
    auto& navigation = scene().CreateObject("navigation").AddComponent<Navigation>();
    NavMeshSettings settings;
    settings.agentRadius = 1.1f;
    const std::vector<std::vector<glm::vec3>> stall = {{{24.8f, 0, 8.6f}, {24.8f, 0, 11.4f}, {30, 0, 11.4f}, {30, 0, 8.6f}}};
    ASSERT_TRUE(navigation.mesh.Build({yard}, settings, stall)) << navigation.mesh.BuildError();
  }

  GameObject& MakeCar(glm::vec3 at, float heading) {
    GameObject& car = scene().CreateObject("car");
    car.SetPosition(at);
    car.SetRotation(glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)));
    car.AddComponent<PathDestination>();
    auto& mover = car.AddComponent<PathMover>();
    mover.turnRadius = kRadius;
    auto& footprint = car.AddComponent<Footprint>();
    footprint.half = {0.95f, 2.15f};
    mover.OnTargetReached.Join(this, [this] { ++arrivals; });
    return car;
  }

  GameObject& Stall(glm::vec3 at, float heading) {
    GameObject& target = scene().CreateObject("stall");
    target.SetPosition(at);
    target.SetRotation(glm::angleAxis(glm::radians(heading), glm::vec3(0, 1, 0)));
    return target;
  }

  struct Drive {
    bool reversed = false;
    float tightest = 1e9f;  // units driven per radian turned, over each frame that turned
    bool spunOnTheSpot = false;
  };

  Drive RunUntilArrived(GameObject& car, double limit = 30) {
    Drive drive;
    const double end = host->time().gameTime + limit;
    glm::vec3 was = car.position();
    float heading = HeadingOf(car);
    while (arrivals == 0 && host->time().gameTime < end) {
      Frame();
      const float moved = glm::distance(car.position(), was);
      const float turned = std::abs(glm::radians(Wrap(HeadingOf(car) - heading)));
      if (turned > 1e-4f) {
        if (moved < 1e-5f) drive.spunOnTheSpot = true;
        drive.tightest = std::min(drive.tightest, moved / turned);
      }
      drive.reversed = drive.reversed || car.GetComponent<PathMover>()->speed() < 0;
      was = car.position();
      heading = HeadingOf(car);
    }
    return drive;
  }

  int arrivals = 0;
};

TEST_F(CarDriveTest, EndsLinedUpWithTheStallAfterTurnsNoTighterThanItsRadius) {
  BuildYard();
  struct Case {
    glm::vec3 from;
    float heading;
  };
  // From the far side, from below heading away, and from right in front of the stall.
  const Case cases[] = {{{4, 0, 3}, 0}, {{12, 0, 16}, 180}, {{18, 0, 4}, -90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from.x << "," << c.from.z);
    arrivals = 0;
    GameObject& car = MakeCar(c.from, c.heading);
    auto* mover = car.GetComponent<PathMover>();
    mover->alignRun = 5;
    car.GetComponent<PathDestination>()->target = &Stall({27.4f, 0, 10}, 90);
    const Drive drive = RunUntilArrived(car);
    ASSERT_EQ(arrivals, 1);
    EXPECT_FALSE(drive.spunOnTheSpot);
    // The follower may steer up to a fifth tighter than it plans, to keep to the plan.
    EXPECT_GE(drive.tightest, 0.8f * kRadius - 0.05f);
    // Along the stall it stops within its arrival distance; across it, on the line.
    EXPECT_NEAR(car.position().x, 27.4f, 0.3f);
    EXPECT_NEAR(car.position().z, 10, 0.15f);
    EXPECT_LT(std::abs(Wrap(HeadingOf(car) - 90)), 2.0f);
    scene().Destroy(car);
    Frame();
  }
}

// A car leaving through an exit with a road out drives onto the road lined up with it; without
// one it arrives facing however its drive arrives.
TEST_F(CarDriveTest, LeavesLinedUpWithAnExitThatHasARoadOut) {
  BuildYard();
  for (const bool road : {true, false}) {
    SCOPED_TRACE(road ? "with a road out" : "without");
    arrivals = 0;
    GameObject& car = MakeCar({5, 0, 4}, 0);
    auto* mover = car.GetComponent<PathMover>();
    mover->standsAtEnd = false;
    GameObject& exit = Stall({26, 0, 15}, 90);
    if (road) exit.AddComponent<ArriveAlong>().run = 3;
    car.GetComponent<PathDestination>()->target = &exit;
    const Drive drive = RunUntilArrived(car);
    ASSERT_EQ(arrivals, 1);
    EXPECT_FALSE(drive.spunOnTheSpot);
    EXPECT_LT(glm::distance(car.position(), exit.position()), 0.5f);
    const float off_the_road = std::abs(Wrap(HeadingOf(car) - 90));
    if (road) {
      EXPECT_LT(off_the_road, 3.0f);
      EXPECT_NEAR(car.position().z, 15, 0.15f);
    } else {
      EXPECT_GT(off_the_road, 15.0f);
    }
    scene().Destroy(car);
    scene().Destroy(exit);
    Frame();
  }
}

TEST_F(CarDriveTest, BacksUpFirstWhereTheStallIsTooCloseToTurnInto) {
  BuildYard();
  // Beside the stall's mouth and facing along it: no forward turn fits in the yard.
  GameObject& car = MakeCar({22, 0, 6}, 0);
  car.GetComponent<PathMover>()->alignRun = 5;
  car.GetComponent<PathDestination>()->target = &Stall({27.4f, 0, 10}, 90);
  const Drive drive = RunUntilArrived(car);
  ASSERT_EQ(arrivals, 1);
  EXPECT_TRUE(drive.reversed);
  EXPECT_FALSE(drive.spunOnTheSpot);
  EXPECT_NEAR(car.position().z, 10, 0.15f);
  EXPECT_LT(std::abs(Wrap(HeadingOf(car) - 90)), 2.0f);
}

TEST_F(CarDriveTest, WaitsForACarStandingOnItsWayThenDrivesOn) {
  BuildYard();
  GameObject& car = MakeCar({5, 0, 10}, 90);
  GameObject& other = scene().CreateObject("standing car");
  other.SetPosition({12, 0, 10});
  other.AddComponent<Footprint>().half = {0.95f, 2.15f};
  car.GetComponent<PathDestination>()->target = &Stall({20, 0, 10}, 90);

  float closest = 1e9f;
  for (int i = 0; i < 120; ++i) {
    Frame();
    EXPECT_EQ(OverlapDepth(car.GetComponent<Footprint>()->Now(), other.GetComponent<Footprint>()->Now()), 0)
        << "frame " << i;
    closest = std::min(closest, glm::distance(car.position(), other.position()));
  }
  EXPECT_TRUE(car.GetComponent<PathMover>()->waiting());
  // Its whole way is shut by a car that stands on it: it waits where it stands.
  EXPECT_NEAR(car.position().x, 5, 1e-3f);
  EXPECT_EQ(arrivals, 0);
  other.SetActive(false);
  RunUntilArrived(car);
  EXPECT_EQ(arrivals, 1);
}

}  // namespace
}  // namespace parklot
