// The physics world on Bullet in a headless host: bodies on static ground, centre of mass and
// velocities, scripts moving bodies, wheels of a raycast vehicle, trigger volumes, and what
// happens with missing or bad pieces.

#include "platform/physics.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace parklot {
namespace {

// Time in these tests is counted in steps: 50 of them make one second, so a step lasts 0.02 s and
// a speed of 2 covers 2 units in Steps(50).
constexpr float kStep = Time::kPhysicsStep;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// rpm of a wheel of `radius` rolling at `speed` units per second.
float RpmAt(float speed, float radius) { return speed / radius / (2 * 3.14159265f) * 60; }

// Holds plain pointers to components that live in the scene, so a Car must not be used once its
// object has been destroyed.
struct Car {
  RigidBody* body;
  std::vector<WheelCollider*> wheels;  // front left, front right, back left, back right
  GameObject& object() const { return body->gameObject(); }
};

// A 1000 kg car whose wheel mounts sit at its origin's height, resting on the ground.
Car MakeCarIn(Scene& scene, glm::vec3 at) {
  // The batch stays open until the function returns, so the mass, the shape and all four wheels
  // are set while it lasts.
  Scene::BuildBatch batch(scene);
  GameObject& root = scene.CreateObject("car");
  root.SetPosition(at);
  Car car{&root.AddComponent<RigidBody>(), {}};
  car.body->mass = 1000;
  // With a height of 0.6 the box reaches from 0 to 0.6 above the origin, so its underside is level
  // with the wheel mounts and the wheels hang below it.
  car.body->shapeCenter = {0, 0.3f, 0};
  car.body->shapeSize = {1.8f, 0.6f, 4};
  // Without this the centre of mass would be the box centre, 0.3 above the mounts.
  car.body->SetCenterOfMass(glm::vec3(0));
  for (glm::vec3 mount :
       {glm::vec3(-0.8f, 0, 1.3f), glm::vec3(0.8f, 0, 1.3f), glm::vec3(-0.8f, 0, -1.3f), glm::vec3(0.8f, 0, -1.3f)}) {
    // The mounts are children of the car, so their positions are relative to it and they move with
    // it.
    GameObject& wheel = scene.CreateObject("wheel", &root);
    wheel.SetLocalPosition(mount);
    car.wheels.push_back(&wheel.AddComponent<WheelCollider>());
  }
  return car;
}

class PhysicsTest : public ::testing::Test, public testing::HostFixture {
 public:
  void SetUp() override {
    world = &scene().CreateObject("physics").AddComponent<PhysicsWorld>();
    // Drops whatever the set-up logged, so that tests counting lines see only their own.
    log::TakeLines();
  }

  // Whole physics steps: frames of exactly one step each.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) Frame(kStep);
  }

  // The centre at -0.5 and the height of 1 put the top of the box at -0.5 + 0.5 = 0. The falling
  // box test expects the same rest height on the plane, so tests can treat y = 0 as ground level
  // with either shape.
  StaticCollider& Ground(StaticShape shape = StaticShape::Plane) {
    GameObject& ground = scene().CreateObject("ground");
    auto& collider = ground.AddComponent<StaticCollider>();
    collider.shape = shape;
    collider.center = {0, -0.5f, 0};
    collider.size = {200, 1, 200};
    return collider;
  }

  // Leaves the shape at its default. Tests count on that being one unit high: a box at rest on the
  // ground has its position at y = 0.5.
  RigidBody& Box(const std::string& name, glm::vec3 at, float mass = 1) {
    GameObject& object = scene().CreateObject(name);
    object.SetPosition(at);
    auto& body = object.AddComponent<RigidBody>();
    body.mass = mass;
    return body;
  }

  Car MakeCar(glm::vec3 at = {0, 0.6f, 0}) { return MakeCarIn(scene(), at); }

  // Sets all three orders on every wheel, so an argument left out clears what an earlier call
  // gave: Drive(car, 0) also releases the brake and straightens the wheels. The orders then stay
  // in force through the following steps.
  static void Drive(const Car& car, float motor, float brake = 0, float steer = 0) {
    for (std::size_t i = 0; i < car.wheels.size(); ++i) {
      car.wheels[i]->motorTorque = motor;
      car.wheels[i]->brakeTorque = brake;
      // Only the first two wheels, the front ones, steer. This relies on the order in which
      // MakeCarIn adds them.
      car.wheels[i]->steerAngle = i < 2 ? steer : 0;
    }
  }

  PhysicsWorld* world = nullptr;
};

// ---- bodies and ground -------------------------------------------------------------------

TEST_F(PhysicsTest, ABoxFallsOntoEitherKindOfGroundAndRestsOnIt) {
  for (StaticShape shape : {StaticShape::Plane, StaticShape::Box}) {
    SCOPED_TRACE(shape == StaticShape::Plane ? "plane" : "box");
    StaticCollider& ground = Ground(shape);
    RigidBody& box = Box("box", {0, 3, 0});
    // The fall of 2.5 units takes about 0.71 s, or 36 steps. The remaining steps let the box
    // settle before its speed is checked.
    Steps(150);
    EXPECT_NEAR(box.gameObject().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(box.velocity()), 0, 0.05f);
    scene().Destroy(box.gameObject());
    scene().Destroy(ground.gameObject());
    // Runs a frame after the destruction, so the next pass starts without the first ground and
    // box.
    Frame(kStep);
  }
}

TEST_F(PhysicsTest, WithoutGroundABodyFallsFreely) {
  RigidBody& box = Box("box", {0, 10, 0});
  Steps(50);  // one second
  EXPECT_NEAR(box.velocity().y, -9.81f, 0.1f);
  // Stepping falls a little further than the formula. With velocity updated before position, 50
  // steps cover 9.81 * 0.02 * 0.02 * 1275 = 5.00 instead of 4.905, which the tolerance of 0.2
  // allows for.
  EXPECT_NEAR(box.gameObject().position().y, 10 - 0.5f * 9.81f, 0.2f);
}

TEST_F(PhysicsTest, AVelocitySetBeforeTheBodyJoinsIsKept) {
  world->SetGravity(glm::vec3(0));
  GameObject& object = scene().CreateObject("box");
  // Switched off before the body is added, so the velocity is set while the body is still outside
  // the world.
  object.SetActive(false);
  auto& body = object.AddComponent<RigidBody>();
  body.SetVelocity({2, 0, 0});
  EXPECT_FALSE(body.simulated());
  object.SetActive(true);
  ASSERT_TRUE(body.simulated());
  Steps(50);
  EXPECT_NEAR(object.position().x, 2, 0.01f);
}

TEST_F(PhysicsTest, TheBodyTurnsAboutItsCentreOfMass) {
  world->SetGravity(glm::vec3(0));
  RigidBody& body = Box("box", {0, 0, 0});
  const glm::vec3 centre{1, 0, 0};
  body.SetCenterOfMass(centre);
  EXPECT_EQ(body.gameObject().position(), glm::vec3(0)) << "moving the centre of mass moves no object";
  body.SetAngularVelocity({0, 1, 0});
  // One radian in one second about a pivot one unit away: the origin moves along a chord of 2 *
  // sin(0.5) = 0.96 while its distance from the pivot stays 1.
  Steps(50);
  const GameObject& object = body.gameObject();
  EXPECT_NEAR(glm::distance(object.TransformPoint(centre), centre), 0, 0.01f);
  EXPECT_GT(glm::length(object.position()), 0.5f) << "the origin swings round the centre of mass";
  EXPECT_NEAR(glm::distance(object.position(), centre), 1, 0.01f);
}

TEST_F(PhysicsTest, TheCentreOfMassIsTheBoxCentreUntilSet) {
  RigidBody& body = Box("box", {0, 0, 0});
  body.shapeCenter = {0, 2, 0};
  // No step runs in between: the getter follows shapeCenter at once, and an explicit value then
  // takes precedence over it.
  EXPECT_EQ(body.centerOfMass(), glm::vec3(0, 2, 0));
  body.SetCenterOfMass({0, -1, 0});
  EXPECT_EQ(body.centerOfMass(), glm::vec3(0, -1, 0));
}

TEST_F(PhysicsTest, AScriptThatMovesADynamicBodyPutsItThere) {
  world->SetGravity(glm::vec3(0));
  RigidBody& body = Box("box", {0, 0, 0});
  body.SetVelocity({1, 0, 0});
  // Lets the world move the object first, so the script's position has to win over one the
  // simulation has already written.
  Steps(10);
  body.gameObject().SetPosition({-20, 5, 0});
  Steps(1);
  // The step after the move starts from the new place and still applies the velocity: -20 + 1 *
  // 0.02 = -19.98.
  EXPECT_NEAR(body.gameObject().position().x, -20 + kStep, 1e-3f);
  EXPECT_NEAR(body.gameObject().position().y, 5, 1e-4f);
  EXPECT_NEAR(body.velocity().x, 1, 1e-4f) << "a move keeps the velocity";
}

TEST_F(PhysicsTest, AKinematicBodyIgnoresGravityAndPushesDynamicOnes) {
  Ground();
  RigidBody& pusher = Box("pusher", {-3, 0.5f, 0});
  pusher.isKinematic = true;
  // Three units wide across the direction of travel, so the box cannot easily slip round the side.
  pusher.shapeSize = {1, 1, 3};
  // Joining reads the shape: switch off and on to take the new size.
  pusher.gameObject().SetActive(false);
  pusher.gameObject().SetActive(true);
  RigidBody& box = Box("box", {0, 0.5f, 0});
  Steps(10);
  for (int i = 0; i < 100; ++i) {
    GameObject& p = pusher.gameObject();
    // Each frame moves 0.05 in 0.02 s, a push at 2.5 units per second. One big jump would place
    // the pusher inside the box or past it instead of pushing it.
    p.SetPosition(p.position() + glm::vec3(0.05f, 0, 0));
    Frame(kStep);
  }
  EXPECT_NEAR(pusher.gameObject().position().y, 0.5f, 1e-4f);
  // -3 + 100 * 0.05 = 2. The pusher's front face is then at 2.5, so a box that was pushed and not
  // passed through must have its centre beyond that.
  EXPECT_NEAR(pusher.gameObject().position().x, 2, 1e-3f);
  EXPECT_GT(box.gameObject().position().x, 2.5f) << "the box was pushed ahead of the pusher";
}

TEST_F(PhysicsTest, SwitchedOffBodiesLeaveTheWorldAndComeBackWhereTheirObjectIs) {
  Ground();
  RigidBody& box = Box("box", {0, 0.5f, 0});
  Steps(5);
  box.gameObject().SetActive(false);
  EXPECT_FALSE(box.simulated());
  // While the body is out of the world, the object's position belongs to the script alone, so 20
  // steps must leave it exactly as set.
  box.gameObject().SetPosition({5, 4, 0});
  Steps(20);
  EXPECT_EQ(box.gameObject().position(), glm::vec3(5, 4, 0));
  box.gameObject().SetActive(true);
  // The body falls again from y = 4, which shows that it rejoined at the object's new place and
  // not where it had left.
  Steps(150);
  EXPECT_NEAR(box.gameObject().position().x, 5, 0.1f);
  EXPECT_NEAR(box.gameObject().position().y, 0.5f, 0.05f);
}

TEST(PhysicsDeterminism, TheSameStepsGiveTheSameMotion) {
  // Each run builds its own fixture and scene, so nothing but process-wide state could carry over
  // from the first to the second.
  const auto run = [] {
    testing::HostFixture fixture;
    Scene& scene = fixture.scene();
    scene.CreateObject("physics").AddComponent<PhysicsWorld>();
    scene.CreateObject("ground").AddComponent<StaticCollider>().shape = StaticShape::Plane;
    std::vector<GameObject*> moving;
    for (int i = 0; i < 5; ++i) {
      GameObject& box = scene.CreateObject("box");
      const float f = static_cast<float>(i);
      // Boxes one unit high spaced 1.1 apart, shifted and tilted, soon fall onto each other. The
      // contacts between them make the result sensitive to any change in the order of the work.
      box.SetPosition({0.3f * f, 1.0f + 1.1f * f, 0.1f * f});
      box.SetLocalEulerAngles({10.0f * f, 0, 5});
      box.AddComponent<RigidBody>();
      moving.push_back(&box);
    }
    // Ten units to the side, clear of the pile of boxes.
    const Car car = MakeCarIn(scene, {10, 0.6f, 0});
    for (std::size_t i = 0; i < car.wheels.size(); ++i) {
      car.wheels[i]->motorTorque = 300;
      car.wheels[i]->steerAngle = i < 2 ? 15.0f : 0.0f;
      car.wheels[i]->SetSubSteps(5, 3, 6);
    }
    moving.push_back(&car.object());
    for (int i = 0; i < 200; ++i) fixture.Frame(kStep);
    std::vector<float> state;
    for (GameObject* object : moving) {
      const glm::vec3 p = object->position();
      const glm::quat q = object->rotation();
      state.insert(state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    // Wheel spin does not show in the car's position or rotation, so it is recorded separately.
    for (WheelCollider* wheel : car.wheels) state.push_back(wheel->rpm());
    return state;
  };
  const std::vector<float> first = run();
  // Compared without a tolerance: every float must be equal. A NaN would fail too, since it does
  // not equal itself.
  EXPECT_EQ(first, run());
}

// ---- wheels -----------------------------------------------------------------------------

TEST_F(PhysicsTest, ACarRestsOnItsSuspension) {
  Ground();
  Car car = MakeCar();
  Steps(100);
  for (WheelCollider* wheel : car.wheels) {
    EXPECT_TRUE(wheel->grounded());
    EXPECT_NEAR(wheel->worldPose().position.y, wheel->radius, 0.02f) << "the wheel touches the ground";
    EXPECT_NEAR(wheel->rpm(), 0, 1);
  }
  // Each spring carries a quarter of the car: 2452 N over 35000 N/m.
  const float compression = 1000 * 9.81f / 4 / 35000;
  // The mount is one wheel radius plus the spring length above the ground, less the compression:
  // 0.35 + 0.3 - 0.07 = 0.58. The mounts are level with the car's origin, so this is also the
  // car's height, only 2 cm below where MakeCar starts it.
  EXPECT_NEAR(car.object().position().y, 0.35f + 0.3f - compression, 0.02f);
  EXPECT_NEAR(glm::length(car.body->velocity()), 0, 0.01f);
}

TEST_F(PhysicsTest, TheMotorDrivesForwardAndTheWheelsTurnWithTheGround) {
  Ground();
  Car car = MakeCar();
  Steps(50);
  Drive(car, 400);
  Steps(50);
  const float speed = car.body->velocity().z;
  EXPECT_GT(car.object().position().z, 1);
  // Four wheels push 400 / 0.35 N each on a tonne: about 4.6 m/s after a second.
  EXPECT_NEAR(speed, 4 * 400 / 0.35f / 1000, 0.5f);
  // At 4.57 m/s a wheel of radius 0.35 turns at 13.1 radians per second, about 125 rpm. A wheel
  // that slipped or lagged behind the ground would miss the 3 rpm tolerance.
  for (WheelCollider* wheel : car.wheels) EXPECT_NEAR(wheel->rpm(), RpmAt(speed, wheel->radius), 3);
  EXPECT_NEAR(car.object().position().x, 0, 0.05f);

  Drive(car, -400);
  // Three seconds, because the car must first lose its forward speed: 4.57 - 3 * 4.57 is about -9,
  // well past the -1 asked for.
  Steps(150);
  EXPECT_LT(car.body->velocity().z, -1) << "a negative torque drives backward";
  for (WheelCollider* wheel : car.wheels) EXPECT_LT(wheel->rpm(), 0);
}

TEST_F(PhysicsTest, APositiveSteerAngleTurnsRight) {
  Ground();
  Car car = MakeCar();
  Steps(50);
  Drive(car, 300, 0, 20);
  Steps(100);
  EXPECT_GT(car.object().position().x, 0.5f) << "clockwise seen from above: toward +x";
  const glm::vec3 forward = car.object().forward();
  EXPECT_GT(forward.x, 0.2f);
  // The axle, unlike the tread, does not turn as the wheel rolls.
  const glm::vec3 axle =
      glm::inverse(car.object().rotation()) * car.wheels[0]->worldPose().rotation * glm::vec3(1, 0, 0);
  // Turning +x by 20 degrees about the upward axis gives z = -sin(20°) = -0.34. The inverse of the
  // car's rotation takes out the turn the car itself has made, leaving only the steering.
  EXPECT_NEAR(axle.z, -std::sin(glm::radians(20.0f)), 1e-3f) << "the front wheels point 20 degrees right of the car";
  const glm::vec3 rear =
      glm::inverse(car.object().rotation()) * car.wheels[2]->worldPose().rotation * glm::vec3(1, 0, 0);
  EXPECT_NEAR(rear.z, 0, 1e-3f);
}

TEST_F(PhysicsTest, TheBrakeStopsTheCarAndHoldsItAgainstAWeakerMotor) {
  Ground();
  Car car = MakeCar();
  Steps(50);
  Drive(car, 400);
  Steps(75);
  ASSERT_GT(car.body->velocity().z, 4);
  // The motor stays on at 400, so standing still means that the brake outweighs it and not that
  // nothing drives the car.
  Drive(car, 400, 5000);
  Steps(100);
  EXPECT_NEAR(glm::length(car.body->velocity()), 0, 0.05f);
  const float z = car.object().position().z;
  Steps(50);
  EXPECT_NEAR(car.object().position().z, z, 0.01f);

  // The brake leaves 400 - 100 = 300 per wheel, an acceleration of 4 * 300 / 0.35 / 1000 = 3.4.
  // That carries the car about 1.7 units in a second, more than the 1 required.
  Drive(car, 400, 100);
  Steps(50);
  EXPECT_GT(car.object().position().z, z + 1) << "a brake weaker than the motor only takes some off";
}

TEST_F(PhysicsTest, WithNeitherMotorNorBrakeTheCarRollsOn) {
  Ground();
  Car car = MakeCar();
  Steps(50);
  Drive(car, 400);
  Steps(50);
  const float speed = car.body->velocity().z;
  Drive(car, 0);
  Steps(50);
  EXPECT_NEAR(car.body->velocity().z, speed, 0.2f);
}

TEST_F(PhysicsTest, TheWheelsAskForSubStepsBySpeed) {
  Ground();
  Car car = MakeCar();
  Steps(5);
  EXPECT_EQ(world->lastSubSteps(), 1);
  // The arguments are a speed threshold, the count below it and the count above it. At rest the
  // world runs 12 sub-steps, and at speed 6, above the threshold of 5, it runs 15.
  for (WheelCollider* wheel : car.wheels) wheel->SetSubSteps(5, 12, 15);
  Steps(1);
  EXPECT_EQ(world->lastSubSteps(), 12);
  car.body->SetVelocity({0, 0, 6});
  Steps(1);
  EXPECT_EQ(world->lastSubSteps(), 15);
  // Counts outside the range 1 to 100 are brought to its nearest end: 0 becomes 1 and 1000 becomes
  // 100.
  car.wheels[0]->SetSubSteps(5, 0, 1000);
  EXPECT_EQ(car.wheels[0]->SubStepsAt(0), 1);
  EXPECT_EQ(car.wheels[0]->SubStepsAt(10), 100);
}

TEST_F(PhysicsTest, AWheelHangsBelowItsMountUntilSimulated) {
  Car car = MakeCar({0, 5, 0});
  // Read before any step has run, so there is no ground contact to go by: the wheel sits the full
  // spring length of 0.3 below its mount.
  const WheelPose pose = car.wheels[0]->worldPose();
  EXPECT_NEAR(glm::distance(pose.position, glm::vec3(-0.8f, 5 - 0.3f, 1.3f)), 0, 1e-5f);
  EXPECT_FALSE(car.wheels[0]->grounded());
}

TEST_F(PhysicsTest, AWheelSwitchedOffLeavesItsCarAndComesBack) {
  Ground();
  Car car = MakeCar();
  Steps(5);
  car.wheels[3]->gameObject().SetActive(false);
  // The body's wheel list changes as soon as the object is switched, with no step in between.
  EXPECT_EQ(car.body->wheels().size(), 3u);
  Steps(5);
  car.wheels[3]->gameObject().SetActive(true);
  ASSERT_EQ(car.body->wheels().size(), 4u);
  Drive(car, 400);
  Steps(25);
  // Half a second at 400 brings the car to about 2.3 m/s, or some 62 rpm, so the returned wheel
  // clears 10 easily if it is really part of the car again.
  EXPECT_GT(car.wheels[3]->rpm(), 10);
}

TEST_F(PhysicsTest, NonsenseOrdersDoNotPoisonTheSimulation) {
  Ground();
  Car car = MakeCar();
  Steps(10);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Arithmetic with a NaN yields NaN, so a single one let into the solver would spread to the
  // body's position and from there to whatever it touches.
  Drive(car, nan, nan, nan);
  car.body->SetVelocity({nan, 0, 0});
  car.body->SetCenterOfMass({nan, 0, 0});
  Steps(20);
  EXPECT_TRUE(Finite(car.object().position()));
  EXPECT_TRUE(Finite(car.body->velocity()));
  // The refused value leaves the centre that MakeCarIn set.
  EXPECT_EQ(car.body->centerOfMass(), glm::vec3(0));
  for (WheelCollider* wheel : car.wheels) EXPECT_TRUE(std::isfinite(wheel->rpm()));
}

// ---- trigger volumes --------------------------------------------------------------------

struct Visit {
  std::string what;
  std::string tag;
  // Lets whole lists of visits be compared at once, which checks their order and that there are no
  // extra ones.
  bool operator==(const Visit&) const = default;
};

// Adds a volume around the origin, reaching from -1 to 1 on each axis, and records what its two
// events report. Gravity is off, so bodies stay where a test puts them.
class TriggerTest : public PhysicsTest {
 public:
  void SetUp() override {
    // Must come first, since the lines below use the world it creates.
    PhysicsTest::SetUp();
    world->SetGravity(glm::vec3(0));
    GameObject& object = scene().CreateObject("sensor");
    volume = &object.AddComponent<TriggerVolume>();
    volume->size = {2, 2, 2};
    volume->OnEnter.Join(this, [this](GameObject& o) { visits.push_back({"enter " + o.name(), o.tag()}); });
    volume->OnLeave.Join(this, [this](GameObject& o) { visits.push_back({"leave " + o.name(), o.tag()}); });
  }

  // A kinematic body moves only when a test sets its position, so the test decides on which step
  // it enters or leaves.
  RigidBody& Walker(const std::string& name, const std::string& tag, glm::vec3 at) {
    RigidBody& body = Box(name, at);
    body.isKinematic = true;
    body.gameObject().SetTag(tag);
    return body;
  }

  TriggerVolume* volume = nullptr;
  std::vector<Visit> visits;
};

TEST_F(TriggerTest, TellsWhoEntersAndLeavesWithTheirTags) {
  RigidBody& walker = Walker("walker", "Player", {-5, 0, 0});
  Steps(2);
  EXPECT_TRUE(visits.empty());
  walker.gameObject().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(visits, (std::vector<Visit>{{"enter walker", "Player"}}));
  EXPECT_EQ(volume->inside(), std::vector<GameObject*>{&walker.gameObject()});
  Steps(5);
  EXPECT_EQ(visits.size(), 1u) << "staying inside tells nothing more";
  walker.gameObject().SetPosition({5, 0, 0});
  Steps(1);
  EXPECT_EQ(visits, (std::vector<Visit>{{"enter walker", "Player"}, {"leave walker", "Player"}}));
  EXPECT_TRUE(volume->inside().empty());
}

TEST_F(TriggerTest, SeesDynamicBodiesAndStaticColliders) {
  RigidBody& ball = Box("ball", {-4, 0, 0});
  ball.SetVelocity({4, 0, 0});
  GameObject& wall = scene().CreateObject("wall");
  wall.SetPosition({0, 0, 30});
  wall.AddComponent<StaticCollider>();
  // The ball covers 4 units in a second and ends at the origin. Its front face reaches the volume
  // when its centre is at -1.5, after about 32 steps.
  Steps(50);
  EXPECT_EQ(visits.front(), (Visit{"enter ball", ""}));
  wall.SetPosition({0, 0, 1});
  Steps(1);
  EXPECT_EQ(visits.back(), (Visit{"enter wall", ""})) << "a static collider moved into the volume";
  // One more second takes the ball to about x = 4, beyond the 1.5 at which it is clear of the
  // volume.
  Steps(50);
  EXPECT_NE(std::find(visits.begin(), visits.end(), Visit{"leave ball", ""}), visits.end());
}

TEST_F(TriggerTest, AColliderSwitchedOffOrDestroyedInsideLeaves) {
  RigidBody& a = Walker("a", "Player", {0, 0, 0});
  RigidBody& b = Walker("b", "Player", {0.5f, 0, 0});
  Steps(1);
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].what, "enter a") << "enters in the order the objects were made";
  // Switching off reports the leave at once, without a step. Destroying is checked only after a
  // frame has run.
  a.gameObject().SetActive(false);
  EXPECT_EQ(visits.back().what, "leave a");
  scene().Destroy(b.gameObject());
  Frame(kStep);
  EXPECT_EQ(visits.back().what, "leave b");
  EXPECT_TRUE(volume->inside().empty());
}

TEST_F(TriggerTest, SwitchingTheVolumeOffLetsEverythingLeave) {
  Walker("a", "Player", {0, 0, 0});
  Steps(1);
  visits.clear();
  volume->gameObject().SetActive(false);
  // The volume reports the leaves as it is switched off, so a listener that counts visitors is not
  // left with one who never went.
  EXPECT_EQ(visits, (std::vector<Visit>{{"leave a", "Player"}}));
  volume->gameObject().SetActive(true);
  Steps(1);
  EXPECT_EQ(visits.back().what, "enter a") << "switched on again, it sees who is there";
}

TEST_F(TriggerTest, IgnoresTheBodyItRidesOn) {
  RigidBody& car = Box("car", {0, 0, 10});
  car.shapeSize = {2, 2, 4};
  // Off and on again, because the shape is read when the body joins the world.
  car.gameObject().SetActive(false);
  car.gameObject().SetActive(true);
  volume->gameObject().SetParent(&car.gameObject());
  // The volume now spans z from 11 to 13 and overlaps the car, which spans 8 to 12. The walker,
  // from 12.5 to 13.5, overlaps it as well, so the car's absence from the visits is due to the
  // volume riding on it.
  volume->gameObject().SetLocalPosition({0, 0, 2});
  Walker("walker", "Player", {0, 0, 13});
  Steps(1);
  EXPECT_EQ(visits, (std::vector<Visit>{{"enter walker", "Player"}}));
}

TEST_F(TriggerTest, AListenerThatSwitchesAnEnteringColliderOffHearsNoEnterForIt) {
  RigidBody& a = Walker("a", "Player", {0, 0, 0});
  RigidBody& b = Walker("b", "Player", {0.5f, 0, 0});
  // Both walkers enter on the same step, and a is told first because it was made first. By the
  // time b's turn comes it is already off, so neither an enter nor a leave may be told for it.
  volume->OnEnter.Join(&a, [&](GameObject& o) {
    if (&o == &a.gameObject()) b.gameObject().SetActive(false);
  });
  Steps(1);
  EXPECT_EQ(visits, (std::vector<Visit>{{"enter a", "Player"}}));
}

// ---- missing pieces ---------------------------------------------------------------------

TEST(PhysicsWithoutAWorld, BodiesSayWhyTheyDoNotMove) {
  testing::HostFixture fixture;
  GameObject& box = fixture.scene().CreateObject("crate");
  box.SetPosition({0, 5, 0});
  auto& body = box.AddComponent<RigidBody>();
  log::TakeLines();
  for (int i = 0; i < 10; ++i) fixture.Frame(kStep);
  EXPECT_EQ(box.position(), glm::vec3(0, 5, 0));
  EXPECT_FALSE(body.simulated());
  const std::vector<LogLine> lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u) << "said once";
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("crate"), std::string::npos);
  EXPECT_NE(lines[0].text.find("PhysicsWorld"), std::string::npos);

  fixture.scene().CreateObject("physics").AddComponent<PhysicsWorld>();
  for (int i = 0; i < 10; ++i) fixture.Frame(kStep);
  EXPECT_TRUE(body.simulated()) << "a world made later takes the body in";
  EXPECT_LT(box.position().y, 5);
}

TEST(PhysicsWithoutAWorld, AWheelWithoutABodySaysSo) {
  testing::HostFixture fixture;
  fixture.scene().CreateObject("physics").AddComponent<PhysicsWorld>();
  auto& wheel = fixture.scene().CreateObject("loose wheel").AddComponent<WheelCollider>();
  // A torque is ordered so that the rpm of 0 at the end shows that it had no effect.
  wheel.motorTorque = 100;
  log::TakeLines();
  for (int i = 0; i < 5; ++i) fixture.Frame(kStep);
  const std::vector<LogLine> lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("loose wheel"), std::string::npos);
  EXPECT_NE(lines[0].text.find("RigidBody"), std::string::npos);
  EXPECT_EQ(wheel.rpm(), 0);
}

TEST_F(PhysicsTest, AMassOfNothingIsNamedAndTakenAsOne) {
  world->SetGravity(glm::vec3(0));
  GameObject& object = scene().CreateObject("feather");
  object.SetActive(false);
  auto& body = object.AddComponent<RigidBody>();
  // Bullet treats a mass of zero as a static body, which would never move. The object is off at
  // this point, so the zero is in place when the body joins.
  body.mass = 0;
  object.SetActive(true);
  const std::vector<LogLine> lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].text.find("feather"), std::string::npos);
  body.SetVelocity({1, 0, 0});
  Steps(50);
  EXPECT_NEAR(object.position().x, 1, 0.01f) << "it moves like any body";
}

TEST_F(PhysicsTest, TheWorldMayGoBeforeItsBodies) {
  Ground();
  Car car = MakeCar();
  Steps(5);
  scene().Destroy(world->gameObject());
  Frame(kStep);
  EXPECT_FALSE(car.body->simulated());
  const glm::vec3 at = car.object().position();
  Steps(5);
  // Exact equality: with no world left, nothing may move the car at all.
  EXPECT_EQ(car.object().position(), at);
  // Nothing is checked after this. The body and its wheels must simply be able to go when the
  // world they belonged to is already gone.
  scene().Destroy(car.object());
  Frame(kStep);
}

}  // namespace
}  // namespace parklot
