// The free-driving car on its lot: planning its first path, counting reached waypoints,
// random patrol against a custom destination, area masks in path planning, steering and the
// speed limit, the sensor stopping it, its debug drawing and messages, and a whole drive.

#include "prototype/car_ai.h"

#include "platform/debug_draw.h"
#include "prototype/car_scene.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace parklot {
namespace {

using testing::CarRig;
using testing::CarScene;
using testing::kCarHeight;

// These have to match the car's log lines word for word, since the tests compare whole texts.
constexpr const char* kRandomDone = "Random Path generated successfully";
constexpr const char* kCustomDone = "Custom Path generated successfully";
constexpr const char* kNowhereToGo = "No custom destination assigned and Patrol is set to false";

// Distance on the ground plane only. The car's front and the points of its path need not be at the
// same height, so y is left out.
float Flat(const glm::vec3& a, const glm::vec3& b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

// Takes the lines out of the log, so each call returns only what was written since the last one. A
// warning or error among them fails the test here.
std::vector<std::string> InfoTexts() {
  std::vector<std::string> texts;
  for (const LogLine& line : log::TakeLines()) {
    EXPECT_EQ(line.level, LogLevel::Info) << line.text;
    texts.push_back(line.text);
  }
  return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Tests that use one car share this fixture's lot. The table-driven tests build a CarScene of
// their own for each case, so that no car, path or log line carries over to the next.
class CarAITest : public ::testing::Test, public CarScene {
 protected:
  void SetUp() override { ASSERT_TRUE(built) << mesh->BuildError(); }

  // Steps until the car drives toward its second waypoint (its first is where it starts).
  void StepsUntilUnderWay(const CarRig& car) {
    // Reaching the first waypoint moves the index on, but the car takes up the new point only one
    // step later, hence the extra step at the end.
    for (int i = 0; i < 10 && car.ai->CurrentWayPoint() < 1; ++i) Steps(1);
    ASSERT_EQ(car.ai->CurrentWayPoint(), 1);
    Steps(1);
  }
};

// Pins the order of work within a step: the wheels are steered by the target left from the step
// before, and the target for the next step is chosen after that. A change of target therefore
// shows in the steering one step late.
TEST_F(CarAITest, TheFirstStepPlansFromTheFrontAndSteersByTheOldTarget) {
  CarRig car = MakeCar({10, kCarHeight, 0});
  GameObject& goal = Point("goal", {10, 0, 30});
  car.ai->CustomDestination = &goal;
  car.ai->FinalTarget = &goal;
  Steps(1);
  EXPECT_EQ(car.ai->PositionToFollow(), goal.position()) << "no waypoint yet: the final target";
  const std::vector<glm::vec3>& waypoints = car.ai->Waypoints();
  ASSERT_EQ(waypoints.size(), 2u);
  EXPECT_LT(Flat(waypoints.front(), car.front->position()), 0.2f);
  EXPECT_LT(Flat(waypoints.back(), goal.position()), 0.2f);
  // This step steered toward the target the step before left: the zero vector, on the left.
  EXPECT_LT(car.wheels[0]->steerAngle, -44);
  // Wheels 0 and 1 are the steered front pair and share one angle; the rear pair stays straight.
  EXPECT_EQ(car.wheels[1]->steerAngle, car.wheels[0]->steerAngle);
  EXPECT_EQ(car.wheels[2]->steerAngle, 0);
  EXPECT_EQ(car.wheels[3]->steerAngle, 0);

  Steps(1);
  EXPECT_NEAR(car.wheels[0]->steerAngle, 0, 0.5f) << "from the next step on, toward the final target ahead";
  EXPECT_EQ(car.ai->PositionToFollow(), waypoints[0]);
  EXPECT_EQ(car.ai->CurrentWayPoint(), 1) << "the path starts within 1 of carFront: reached at once";
  Steps(1);
  EXPECT_EQ(car.ai->PositionToFollow(), waypoints[1]) << "the next step takes up the next point";
  EXPECT_EQ(car.ai->CurrentWayPoint(), 1) << "still far from it";
}

// A custom destination wins over patrol when both are set. Besides the expected message, each case
// checks that no message of the other kind of planning appears.
TEST(CarPlans, RandomPatrolOrACustomDestination) {
  struct Case {
    const char* name;
    bool patrol;
    bool custom;
    const char* expected;
    const char* never;
  };
  const std::vector<Case> cases{
      {"patrol", true, false, kRandomDone, "Custom"},
      {"destination", false, true, kCustomDone, "Random"},
      {"destination over patrol", true, true, kCustomDone, "Random"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarScene lot;
    ASSERT_TRUE(lot.built);
    CarRig car = lot.MakeCar();
    GameObject& goal = lot.Point("goal", {0, 0, 32});
    car.ai->FinalTarget = &lot.Point("far", {0, 0, 100});
    car.ai->Debugger = true;
    car.ai->Patrol = c.patrol;
    car.ai->CustomDestination = c.custom ? &goal : nullptr;
    std::vector<std::string> texts;
    // Planning may take more than one step, so messages are gathered until the expected one shows
    // up, for at most 200 steps. They must be collected because InfoTexts empties the log each
    // time.
    for (int i = 0; i < 200 && !Has(texts, c.expected); ++i) {
      lot.Steps(1);
      const std::vector<std::string> more = InfoTexts();
      texts.insert(texts.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(Has(texts, c.expected));
    EXPECT_FALSE(AnyContains(texts, c.never));
    const std::vector<glm::vec3>& waypoints = car.ai->Waypoints();
    ASSERT_GE(waypoints.size(), 3u) << "round the block";
    if (c.custom) {
      // Only the custom goal is known beforehand; where a random path ends cannot be checked.
      EXPECT_LT(Flat(waypoints.back(), goal.position()), 0.2f);
    }
    EXPECT_TRUE(car.ai->MovementAllowed());
  }
}

// The Debugger switch affects the messages alone. With it off the car must still refuse to move
// and hold all four brakes at 5000.
TEST(CarPlans, WithNowhereToGoItSaysSoAndBrakes) {
  for (bool debugger : {true, false}) {
    SCOPED_TRACE(debugger ? "debugger on" : "debugger off");
    CarScene lot;
    CarRig car = lot.MakeCar();
    car.ai->FinalTarget = &lot.Point("far", {0, 0, 100});
    car.ai->Patrol = false;
    car.ai->Debugger = debugger;
    lot.Steps(3);
    const std::vector<std::string> texts = InfoTexts();
    EXPECT_EQ(texts.size(), debugger ? 3u : 0u) << "once a step";
    for (const std::string& text : texts) EXPECT_EQ(text, kNowhereToGo);
    EXPECT_TRUE(car.ai->Waypoints().empty());
    EXPECT_FALSE(car.ai->MovementAllowed());
    for (WheelCollider* wheel : car.wheels) EXPECT_EQ(wheel->brakeTorque, 5000);
  }
}

// With two waypoints and the index at 1, only one is left ahead, so the car wants a new path in
// each step. Once neither a destination nor patrol can supply one it brakes at once, although its
// last waypoint has not been reached.
TEST_F(CarAITest, WithoutANextPathItStopsShortOfTheEndOfItsLast) {
  CarRig car = MakeCar({0, kCarHeight, -15});
  GameObject& goal = Point("goal", {0, 0, 4});
  car.ai->CustomDestination = &goal;
  car.ai->FinalTarget = &goal;
  StepsUntilUnderWay(car);
  Steps(50);
  ASSERT_GT(car.body->velocity().z, 1) << "on its way";
  car.ai->CustomDestination = nullptr;
  car.ai->Patrol = false;
  // 150 steps are 3 seconds, time enough for the brakes to bring the car to rest.
  Steps(150);
  EXPECT_NEAR(glm::length(car.body->velocity()), 0, 0.05f);
  EXPECT_GT(Flat(car.front->position(), car.ai->Waypoints().back()), 1) << "it stopped before the end";
  EXPECT_EQ(car.ai->CurrentWayPoint(), 1);
  for (WheelCollider* wheel : car.wheels) EXPECT_EQ(wheel->brakeTorque, 5000);
}

// With just two points in the list the car plans again in the next step. It reads the goal's
// position afresh and adds the new path to the old one, giving 2 + 2 = 4 points.
TEST_F(CarAITest, EveryNewPathLeadsWhereTheDestinationIsNow) {
  CarRig car = MakeCar({0, kCarHeight, -15});
  GameObject& goal = Point("goal", {0, 0, 0});
  car.ai->CustomDestination = &goal;
  car.ai->FinalTarget = &goal;
  Steps(1);
  ASSERT_EQ(car.ai->Waypoints().size(), 2u);
  // Along the way the car already goes, so the new path is within its field of view.
  goal.SetPosition({2, 0, 6});
  Steps(1);
  ASSERT_EQ(car.ai->Waypoints().size(), 4u);
  // The list is joined end to start, so the third point repeats the second: both lie at the goal's
  // old position.
  EXPECT_LT(Flat(car.ai->Waypoints()[2], {0, 0, 0}), 0.2f) << "the new path starts at the end of the last";
  EXPECT_LT(Flat(car.ai->Waypoints().back(), goal.position()), 0.2f);
}

// The goal at z = 50 lies on the grass. A car kept to the road gets a path to the nearest road
// instead, which ends at z = 40, while a car whose own position is outside its areas gets no path.
TEST(CarPlans, PathsKeepToTheCarsAreas) {
  struct Case {
    std::vector<std::string> layers;
    bool found;
    float endZ;
  };
  const std::vector<Case> cases{
      {{"AllAreas"}, true, 50},  // every area: across the road onto the grass
      {{"road", "grass"}, true, 50},
      {{"road"}, true, 40},   // the road's edge: the grass beyond is still ground
      {{"grass"}, false, 0},  // the car stands on no grass
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.layers));
    CarScene lot;
    CarRig car = lot.MakeCar();
    GameObject& goal = lot.Point("goal", {0, 0, 50});
    car.ai->NavMeshLayers = c.layers;
    car.ai->CustomDestination = &goal;
    car.ai->FinalTarget = &goal;
    car.ai->Debugger = true;
    lot.Steps(1);
    const std::vector<std::string> texts = InfoTexts();
    if (!c.found) {
      EXPECT_TRUE(car.ai->Waypoints().empty());
      EXPECT_TRUE(Has(texts, "Failed to generate a Custom path. Invalid Path. Generating a new one"));
      // The list of waypoints is empty in this case, and asking an empty vector for its last
      // element, as the checks below do, would be undefined.
      continue;
    }
    ASSERT_FALSE(car.ai->Waypoints().empty());
    EXPECT_NEAR(car.ai->Waypoints().back().z, c.endZ, 0.3f);
  }
}

// The layers are changed after the car is made but before its first frame, which is in time
// because the mask is worked out on that frame. Gravel with lava gives 0b100: the unknown name
// adds no bit but is named in a message.
TEST(CarPlans, TheAreaMaskComesFromTheCarsAreasOnTheFirstFrame) {
  struct Case {
    std::vector<std::string> layers;
    int mask;
    bool unknownNamed;
  };
  const std::vector<Case> cases{
      {{"AllAreas"}, -1, false},
      {{}, -1, false},
      {{"grass", "road"}, 0b011, false},
      {{"gravel", "lava"}, 0b100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.layers));
    CarScene lot;
    CarRig car = lot.MakeCar();
    car.ai->NavMeshLayers = c.layers;
    car.ai->FinalTarget = &lot.Point("far", {0, 0, 100});
    car.ai->Patrol = false;
    car.ai->Debugger = true;
    lot.Frame(0.001f);  // a first frame without a physics step
    EXPECT_EQ(car.ai->AreaMask(), c.mask);
    const std::vector<std::string> texts = InfoTexts();
    EXPECT_EQ(AnyContains(texts, "\"lava\""), c.unknownNamed);
  }
}

// The expected ranges follow from the sideways share. From (0, -15) to the goal at (8, -5) is 8
// across and 10 ahead, about 12.8 in all, so 8 / 12.8 of 45 is roughly 28 degrees. To (2, 5) it is
// 2 across and 20 ahead, about 4.5 degrees, too little to lower the limit.
TEST(CarSteers, TowardTheNextPointAndSlowsOnlyForTightRightTurns) {
  struct Case {
    const char* name;
    glm::vec3 goal;
    float low;
    float high;
    float limit;
  };
  const std::vector<Case> cases{
      {"right", {8, 0, -5}, 20, 35, 100},
      {"left", {-8, 0, -5}, -35, -20, 150},
      {"slightly right", {2, 0, 5}, 2, 8, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarScene lot;
    CarRig car = lot.MakeCar({0, kCarHeight, -15});
    GameObject& goal = lot.Point("goal", c.goal);
    car.ai->CustomDestination = &goal;
    car.ai->FinalTarget = &goal;
    // Does the work of StepsUntilUnderWay, which belongs to the fixture and is not available to a
    // plain test.
    for (int i = 0; i < 10 && car.ai->CurrentWayPoint() < 1; ++i) lot.Steps(1);
    lot.Steps(1);
    ASSERT_EQ(car.ai->PositionToFollow(), car.ai->Waypoints()[1]);
    // The step before took up the second waypoint as the target; only this one steers by it.
    lot.Steps(1);
    EXPECT_GT(car.wheels[0]->steerAngle, c.low);
    EXPECT_LT(car.wheels[0]->steerAngle, c.high);
    EXPECT_EQ(car.wheels[1]->steerAngle, car.wheels[0]->steerAngle);
    EXPECT_EQ(car.ai->SpeedLimit(), c.limit);
  }
}

// A wheel of radius 0.35 covers about 2.2 units per turn, so 8 units per second is 8 / 2.2 * 60,
// about 218 rpm. Braking starts at 1.25 * 150 = 187.5, which puts the four speeds into drive,
// roll, brake and drive.
TEST_F(CarAITest, HoldsItsSpeedInWheelRevolutionsPerMinute) {
  struct Case {
    float speed;  // units per second; the wheels have a radius of 0.35
    float motor;  // 123 marks a motor torque left as it was
    float brake;
  };
  const std::vector<Case> cases{
      {2, 400, 0},     // about 55 rpm: below the 150 of MaxRPM, drive
      {6, 0, 0},       // about 164 rpm: over the limit, under 1.25 times it, roll
      {8, 123, 5000},  // about 218 rpm: brake, the motor as it was
      {-3, 400, 0},    // backward: far below the limit
  };
  CarRig car = MakeCar({0, kCarHeight, -15});
  GameObject& goal = Point("goal", {0, 0, 5});
  car.ai->CustomDestination = &goal;
  car.ai->FinalTarget = &goal;
  StepsUntilUnderWay(car);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // The marker is written before each step, so finding 123 afterwards shows that braking does
    // not touch the motor torque, while rolling sets it to 0.
    for (WheelCollider* wheel : car.wheels) wheel->motorTorque = 123;
    // The speed is forced and not driven up to. One step is enough, because the world simulates
    // before the car reads its wheels.
    car.body->SetVelocity({0, 0, c.speed});
    Steps(1);
    for (WheelCollider* wheel : car.wheels) {
      EXPECT_EQ(wheel->motorTorque, c.motor);
      EXPECT_EQ(wheel->brakeTorque, c.brake);
    }
  }
}

// Starts each test with a car already rolling on a straight road, so that being stopped by the
// sensor, or ignoring something, shows in its motion and brakes.
class SensorTest : public CarAITest {
 protected:
  void SetUp() override {
    CarAITest::SetUp();
    car = MakeCar({0, kCarHeight, -15});
    GameObject& goal = Point("goal", {0, 0, 5});
    car.ai->CustomDestination = &goal;
    car.ai->FinalTarget = &goal;
    StepsUntilUnderWay(car);
    // 20 steps are 0.4 seconds of driving; the check after them makes sure there is some speed to
    // lose.
    Steps(20);
    ASSERT_GT(car.body->velocity().z, 1);
  }

  // Walkers wait high above the sensor and come straight down into it, clear of the car.
  glm::vec3 Above() const { return car.volume->gameObject().position() + glm::vec3(0, 10, 0); }

  // Kinematic, so that it stays where the test puts it and does not fall into the sensor by
  // itself. The tag is the only thing that sets one walker apart from another.
  GameObject& Walker(const std::string& tag) {
    GameObject& walker = Point("walker", Above());
    walker.SetTag(tag);
    walker.AddComponent<RigidBody>().isKinematic = true;
    return walker;
  }

  // Reads the sensor's position afresh on each call, because the sensor travels with the car. The
  // step that follows lets the world notice the overlap and the car react.
  void StepInto(GameObject& walker) {
    walker.SetPosition(car.volume->gameObject().position());
    Steps(1);
  }

  void StepOut(GameObject& walker) {
    walker.SetPosition(Above());
    Steps(1);
  }

  // All four wheels have to be at the full 5000; one wheel braking less makes this false.
  bool BrakesOn() const {
    return std::all_of(car.wheels.begin(), car.wheels.end(),
                       [](const WheelCollider* w) { return w->brakeTorque == 5000; });
  }

  CarRig car;
};

// The stop must act in the same step in which the walker enters, and the release in the same step
// in which it leaves. In between, the car keeps its place in the waypoint list and later drives on
// to the same point.
TEST_F(SensorTest, ATaggedObjectInsideStopsTheCarAndLeavingLetsItGo) {
  GameObject& walker = Walker("Pedestrian");
  EXPECT_EQ(car.sensor->car(), car.ai);
  StepInto(walker);
  EXPECT_FALSE(car.ai->move);
  EXPECT_FALSE(car.ai->MovementAllowed());
  EXPECT_TRUE(BrakesOn()) << "at once, with full brakes";
  // The car rolls on while it brakes, so the walker is moved along with the sensor in every step;
  // left in one spot it could drop out and release the car.
  for (int i = 0; i < 60; ++i) StepInto(walker);
  EXPECT_NEAR(glm::length(car.body->velocity()), 0, 0.05f);

  const int waypoint = car.ai->CurrentWayPoint();
  StepOut(walker);
  EXPECT_TRUE(car.ai->move);
  EXPECT_TRUE(car.ai->MovementAllowed());
  EXPECT_FALSE(BrakesOn());
  EXPECT_EQ(car.wheels[0]->motorTorque, 400);
  Steps(25);
  EXPECT_GT(car.body->velocity().z, 1) << "on toward its current waypoint";
  EXPECT_EQ(car.ai->CurrentWayPoint(), waypoint);
}

TEST_F(SensorTest, AnObjectWithAnotherTagIsIgnored) {
  GameObject& cone = Walker("Cone");
  StepInto(cone);
  // Shows that the sensor is connected to this car, so the cone is ignored for its tag and not for
  // lack of a car to stop.
  EXPECT_EQ(car.sensor->car(), car.ai);
  EXPECT_TRUE(car.ai->move);
  EXPECT_FALSE(BrakesOn());
}

// Entering and leaving just switch the car's move flag. With two walkers inside, the first to go
// sets it back to true although the second is still there.
TEST_F(SensorTest, TheFirstTaggedObjectToLeaveLetsTheCarGo) {
  GameObject& first = Walker("Pedestrian");
  GameObject& second = Walker("Pedestrian");
  // Both are placed by hand, 0.6 to either side, so that they enter in one step and do not sit in
  // the same spot, as two calls of StepInto would have it.
  first.SetPosition(car.volume->gameObject().position() + glm::vec3(-0.6f, 0, 0));
  second.SetPosition(car.volume->gameObject().position() + glm::vec3(0.6f, 0, 0));
  Steps(1);
  ASSERT_EQ(car.volume->inside().size(), 2u);
  EXPECT_FALSE(car.ai->move);
  StepOut(first);
  EXPECT_EQ(car.volume->inside(), std::vector<GameObject*>{&second});
  EXPECT_TRUE(car.ai->move) << "no count is kept";
}

// The whole drive in one go: planning round the block, following the points and stopping at the
// end. The loop ends when the car no longer allows itself to move, or after its 1500 steps.
TEST_F(CarAITest, DrivesRoundTheBlockToItsDestinationAndStopsThere) {
  CarRig car = MakeCar();
  GameObject& goal = Point("goal", {0, 0, 32});
  car.ai->CustomDestination = &goal;
  car.ai->FinalTarget = &goal;
  float nearest = 1e9f;
  for (int i = 0; i < 1500 && car.ai->MovementAllowed(); ++i) {  // 30 seconds at most
    Steps(1);
    // The car rolls on a little after its last waypoint, so the closest approach is tracked during
    // the drive and its resting place is checked separately, with more room, below.
    nearest = std::min(nearest, Flat(car.front->position(), goal.position()));
  }
  EXPECT_FALSE(car.ai->MovementAllowed()) << "it got there within 30 seconds";
  ASSERT_GE(car.ai->Waypoints().size(), 3u);
  // An index equal to the size of the list is one past its last point: every waypoint has been
  // reached.
  EXPECT_EQ(car.ai->CurrentWayPoint(), static_cast<int>(car.ai->Waypoints().size()));
  EXPECT_LT(nearest, 1);
  Steps(100);
  EXPECT_NEAR(glm::length(car.body->velocity()), 0, 0.05f);
  EXPECT_LT(Flat(car.front->position(), goal.position()), 2.5f);
  for (WheelCollider* wheel : car.wheels) EXPECT_TRUE(wheel->grounded());
}

TEST_F(CarAITest, TheWheelModelsFollowTheirColliders) {
  CarRig car = MakeCar({0, kCarHeight, -15});
  GameObject& goal = Point("goal", {8, 0, -5});
  car.ai->CustomDestination = &goal;
  car.ai->FinalTarget = &goal;
  StepsUntilUnderWay(car);
  Steps(30);
  // The world simulates before the car in every step, so the models show this step's poses.
  for (std::size_t i = 0; i < 4; ++i) {
    const WheelPose pose = car.wheels[i]->worldPose();
    EXPECT_NEAR(glm::distance(car.models[i]->position(), pose.position), 0, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the dot product of equal
    // rotations may be 1 or -1; the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(car.models[i]->rotation(), pose.rotation)), 1, 1e-5f);
    // A wheel standing on ground at height 0 has its centre one radius above it.
    EXPECT_NEAR(pose.position.y, car.wheels[i]->radius, 0.05f) << "on the ground";
  }
  EXPECT_GT(car.wheels[0]->steerAngle, 10);
  // Taking out the car's own rotation leaves the wheel's axle in the car's frame. Rolling turns
  // the wheel about this axle and so does not move it, while steering by an angle a swings it to
  // (cos a, 0, -sin a); at 30 degrees its z is -0.5.
  const glm::vec3 front_axle = glm::inverse(car.object().rotation()) * car.models[0]->rotation() * glm::vec3(1, 0, 0);
  // The pose shows the steering the last simulation used; the car has steered on a little since.
  EXPECT_NEAR(front_axle.z, -std::sin(glm::radians(car.wheels[0]->steerAngle)), 0.02f)
      << "a model turns with its steering";
}

// Nothing is drawn until ShowGizmos is set, and the picture is gone one step after it is cleared
// again.
TEST_F(CarAITest, DrawsItsWaypointsAndFieldOfViewWhenAsked) {
  auto draw = std::make_shared<DebugDraw>();
  host->Provide<DebugDraw>(draw);
  CarRig car = MakeCar();
  GameObject& goal = Point("goal", {0, 0, 32});
  car.ai->CustomDestination = &goal;
  car.ai->FinalTarget = &goal;
  Steps(3);
  EXPECT_EQ(draw->PictureOf(car.ai), nullptr) << "off by default";
  car.ai->ShowGizmos = true;
  Steps(1);
  const DebugPicture* picture = draw->PictureOf(car.ai);
  ASSERT_NE(picture, nullptr);
  const std::vector<glm::vec3>& waypoints = car.ai->Waypoints();
  ASSERT_EQ(picture->spheres.size(), waypoints.size());
  const int current = car.ai->CurrentWayPoint();
  // With the index at 1 the first waypoint is behind the car, the second is the current one and
  // the rest lie ahead, so green, blue and red each get checked on this path round the block.
  ASSERT_EQ(current, 1);
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    const DebugSphere& mark = picture->spheres[i];
    EXPECT_EQ(mark.center, waypoints[i]);
    EXPECT_EQ(mark.radius, 2);
    const glm::vec4 colour = static_cast<int>(i) < current    ? glm::vec4(0, 1, 0, 1)
                             : static_cast<int>(i) == current ? glm::vec4(0, 0, 1, 1)
                                                              : glm::vec4(1, 0, 0, 1);
    EXPECT_EQ(mark.colour, colour) << "waypoint " << i;
  }
  ASSERT_EQ(picture->lines.size(), 2u);
  const glm::vec3 forward = car.object().forward();
  float turn = 0;
  for (const DebugLine& ray : picture->lines) {
    EXPECT_NEAR(glm::distance(ray.from, car.front->position()), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(ray.from, ray.to), 10, 1e-3f);
    const glm::vec3 way = glm::normalize(ray.to - ray.from);
    // Rounding can take the dot product slightly outside -1 to 1, where the arc cosine would be
    // NaN, so it is clamped first.
    EXPECT_NEAR(glm::degrees(std::acos(std::clamp(glm::dot(way, forward), -1.0f, 1.0f))), 60, 0.01f);
    // The y of each cross product is plus or minus sin 60, about 0.87, by the side the ray is on.
    // One ray to each side adds up to 0; two on the same side would give about 1.73.
    turn += glm::cross(forward, way).y;
    EXPECT_EQ(ray.colour, glm::vec4(1, 1, 1, 1));
  }
  EXPECT_NEAR(turn, 0, 1e-4f) << "one to each side";

  car.ai->ShowGizmos = false;
  Steps(1);
  EXPECT_EQ(draw->PictureOf(car.ai), nullptr);
}

// Two parts are missing, and over 50 steps there must be exactly two error lines: one for each
// part, not one for each step. A car that lacks a part does not plan or drive at all.
TEST_F(CarAITest, ACarMissingAPartSaysWhichAndStaysStill) {
  CarRig car = MakeCar();
  car.ai->backRight = nullptr;
  car.ai->FinalTarget = nullptr;
  Steps(50);
  const std::vector<LogLine> lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("backRight"), std::string::npos);
  EXPECT_NE(lines[1].text.find("FinalTarget"), std::string::npos);
  EXPECT_TRUE(car.ai->Waypoints().empty());
  // The rig keeps its own list of wheels, so the one taken from the car can still be checked along
  // with the others.
  for (WheelCollider* wheel : car.wheels) EXPECT_EQ(wheel->motorTorque, 0);
  EXPECT_NEAR(car.object().position().z, 0, 0.01f);
}

}  // namespace
}  // namespace parklot
