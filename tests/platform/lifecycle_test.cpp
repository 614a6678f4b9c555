/*
 * Drives a host frame by frame through a fixture and checks when component callbacks run, how
 * objects and scenes come and go, and how transforms report change. Components built into small
 * scenes write lines into one shared journal, and the lifecycle tests compare it with an exact
 * expected order, so they clear it once the setup they don't care about is done. The transform
 * tests leave the journal alone and work through ordered lists of changes, checking after each one
 * whether a pose stamp or a subtree watcher noticed. The last test covers scene loads asked for
 * from inside a running callback.
 */
#include "fixture.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace parklot {
namespace {

using testing::HostFixture;

// Kept at namespace scope because the scene owns the components that write to it. It also outlives
// each fixture, so a destructor that runs while a host is torn down still has somewhere to write.
std::vector<std::string> journal;

// Writes every callback it receives into the journal as "name:callback".
class Recorder : public Component {
 public:
  explicit Recorder(std::string name) : name_(std::move(name)) {}
  // Counts each OnFrame call, though only the first leaves a journal line.
  int frames = 0;
  // Counted instead of journaled: how many steps fall into one frame depends on the frame's
  // length.
  int physicsSteps = 0;

 protected:
  void OnCreate() override { journal.push_back(name_ + ":create"); }
  void OnSwitchedOn() override { journal.push_back(name_ + ":on"); }
  void OnFirstFrame() override { journal.push_back(name_ + ":first"); }
  // The old value is tested, so the line appears when frames was 0 and not again. The counter
  // isn't reset with the journal: after a clear, a recorder that has already had a frame adds no
  // second ":frame".
  void OnFrame() override {
    if (frames++ == 0) journal.push_back(name_ + ":frame");
  }
  void OnPhysicsStep() override { ++physicsSteps; }
  void OnTapped() override { journal.push_back(name_ + ":tap"); }
  void OnSwitchedOff() override { journal.push_back(name_ + ":off"); }
  void OnDestroyed() override { journal.push_back(name_ + ":destroyed"); }

 private:
  std::string name_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  // The journal carries over from one test to the next, so lines left by an earlier test, teardown
  // included, are dropped here.
  void SetUp() override { journal.clear(); }
  // googletest builds a new fixture object for each test, so scenes registered in one test are
  // unknown to the next.
  HostFixture f;
};

TEST_F(LifecycleTest, SceneLoadCreatesEveryObjectBeforeAnyFirstFrame) {
  f.host->RegisterScene(1, [](Scene& s) {
    auto& a = s.CreateObject("a");
    a.AddComponent<Recorder>("a");
    auto& b = s.CreateObject("b", &a);
    b.AddComponent<Recorder>("b");
    s.CreateObject("c").AddComponent<Recorder>("c");
    // Runs as the last step of the builder, with all three objects and their recorders in place,
    // so a callback fired by CreateObject or AddComponent would already show.
    EXPECT_TRUE(journal.empty()) << "callbacks ran while the scene was still being built";
  });
  f.host->LoadSceneNow(1);
  // Creation goes object by object, create then on, with parent a ahead of its child b. No frame
  // has run, so there is no ":first" yet.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:on", "b:create", "b:on", "c:create", "c:on"}));
  f.Frame();
  // First-frame callbacks form a full round of their own: c gets its ":first" before a gets its
  // ":frame", so one object's first frame can rely on the others having been created.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:on", "b:create", "b:on", "c:create", "c:on",
                                               "a:first", "b:first", "c:first", "a:frame", "b:frame", "c:frame"}));
  EXPECT_EQ(f.scene().buildIndex(), 1);
}

TEST_F(LifecycleTest, ObjectSwitchedOffAtCreationWaitsUntilSwitchedOn) {
  GameObject* hidden = nullptr;
  f.host->RegisterScene(1, [&](Scene& s) {
    hidden = &s.CreateObject("hidden");
    // Switched off before the component is added; on an active object the creation callback could
    // come earlier than this test wants.
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>("h");
    // The child itself is left on. What holds its callbacks back is the parent being off.
    s.CreateObject("child", hidden).AddComponent<Recorder>("child");
  });
  f.host->LoadSceneNow(1);
  f.Run(0.5);
  EXPECT_TRUE(journal.empty());

  // The callbacks run inside this call, since the journal is checked before another frame. They
  // reach the child too, parent first.
  hidden->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"h:create", "h:on", "child:create", "child:on"}));
  f.Frame();
  // Four lines from switching on, then two ":first" and two ":frame" from this one frame, 4 + 2 +
  // 2 = 8.
  EXPECT_EQ(journal.size(), 8u);
  EXPECT_EQ(journal[4], "h:first");
  EXPECT_EQ(journal[5], "child:first");

  journal.clear();
  // A whole frame passes while the object is off, so off and on are two real changes. The list
  // below has no ":create": switching on again repeats OnSwitchedOn but not OnCreate.
  hidden->SetActive(false);
  f.Frame();
  hidden->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"h:off", "child:off", "h:on", "child:on"}))
      << "creation and first frame run only once";
}

TEST_F(LifecycleTest, TemplateCopyRunsItsCreationBeforeReturningAndPointsIntoItself) {
  struct Wheel : Component {};
  struct Car : Component {
    Wheel* wheel = nullptr;
    // Turns true only if the wheel pointer was set before OnCreate ran. The recipe sets it after
    // adding the Car, so creation has to wait until the whole recipe is done.
    bool sawWheelAtCreation = false;
    void OnCreate() override { sawWheelAtCreation = wheel && &wheel->gameObject().scene() == &scene(); }
  };
  // The recipe captures nothing and builds from the root it is given, which is how each copy's
  // pointer ends up at its own wheel.
  Template recipe{"car", [](GameObject& root) {
                    auto& car = root.AddComponent<Car>();
                    auto& wheelObject = root.scene().CreateObject("wheel", &root);
                    car.wheel = &wheelObject.AddComponent<Wheel>();
                  }};
  // No frame is run in this test, so what the checks see must have happened before Instantiate
  // returned.
  GameObject& first = f.scene().Instantiate(recipe);
  GameObject& second = f.scene().Instantiate(recipe);
  auto* a = first.GetComponent<Car>();
  auto* b = second.GetComponent<Car>();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->created() && a->sawWheelAtCreation);
  EXPECT_EQ(&a->wheel->gameObject(), first.FindChild("wheel"));
  EXPECT_EQ(&b->wheel->gameObject(), second.FindChild("wheel"));
  EXPECT_NE(a->wheel, b->wheel);
}

// Each N makes a separate type, giving a cheap supply of different questions to put to
// GetComponent.
template <int N>
struct Tagged : Component {};
// Asks for each Tagged<N> in turn. The object must carry none of them, since the check expects all
// the answers to be null.
template <int... N>
void AskAbout(const GameObject& object) {
  // The fold adds 1 for each null answer: with the tags 0 to 9 and none of them on the object,
  // none is 10, the same as sizeof...(N).
  const std::size_t none = (0 + ... + (object.GetComponent<Tagged<N>>() == nullptr ? 1U : 0U));
  EXPECT_EQ(none, sizeof...(N));
}

// GetComponent keeps its answers: one added later must still be found, and a question about a
// base class gets the first component derived from it.
TEST_F(LifecycleTest, GetComponentFindsComponentsAddedAfterItWasAsked) {
  struct Light : Component {};
  struct Horn : Component {};
  struct LoudHorn : Horn {};
  auto& car = f.scene().CreateObject("car");
  // Asked before either type exists on the object, so that "not there" is an answer that could be
  // kept. The additions below must replace it.
  EXPECT_EQ(car.GetComponent<Horn>(), nullptr);
  EXPECT_EQ(car.GetComponent<Light>(), nullptr);
  auto& light = car.AddComponent<Light>();
  EXPECT_EQ(car.GetComponent<Light>(), &light);
  // Adding a Light must not disturb the answer for an unrelated type.
  EXPECT_EQ(car.GetComponent<Horn>(), nullptr);
  auto& loud = car.AddComponent<LoudHorn>();
  // A plain Horn is added after the LoudHorn. Asking for Horn still gives the LoudHorn: the order
  // of adding decides, not the closest type.
  car.AddComponent<Horn>();
  EXPECT_EQ(car.GetComponent<Horn>(), &loud);
  EXPECT_EQ(car.GetComponent<LoudHorn>(), &loud);
  // Each component derives from Component, so the first one added, the light, is the answer.
  EXPECT_EQ(car.GetComponent<Component>(), &light);
  // More questions than it keeps answers to: the oldest are asked afresh, still right.
  AskAbout<0, 1, 2, 3, 4, 5, 6, 7, 8, 9>(car);
  EXPECT_EQ(car.GetComponent<Horn>(), &loud);
  EXPECT_EQ(car.GetComponent<Light>(), &light);
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndReachesChildren) {
  auto& parent = f.scene().CreateObject("parent");
  parent.AddComponent<Recorder>("p");
  f.scene().CreateObject("kid", &parent).AddComponent<Recorder>("k");
  f.Frame();
  // Drops the creation and first-frame lines, leaving the destruction callbacks alone in the
  // journal.
  journal.clear();

  f.scene().Destroy(parent);
  // The mark is set at once, while the callbacks and the removal wait: both objects are still
  // counted until the next frame ends.
  EXPECT_TRUE(parent.isDestroyed());
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(f.scene().ObjectCount(), 2u);
  f.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"p:destroyed", "k:destroyed"}));
  EXPECT_EQ(f.scene().ObjectCount(), 0u);
}

// Looks at the scene as it is destroyed with it, and notes when it ends.
class Witness : public Component {
 public:
  explicit Witness(std::string name) : name_(std::move(name)) {}
  // The end of the object itself, noted apart from OnDestroyed so that the order of callbacks and
  // the order of deletion can be compared.
  ~Witness() override { journal.push_back(name_ + ":end"); }

 protected:
  // Writes one line with what the scene's lookups show at this moment: names found, number of
  // roots, live witnesses and objects. Hidden objects are included, so a missing name can't be
  // blamed on being switched off.
  void OnDestroyed() override {
    const Scene& s = scene();
    std::string seen = name_ + " sees";
    // Asking in a fixed order keeps the text the same whatever order the scene stores its objects
    // in.
    for (const char* other : {"root", "first", "second", "other"}) {
      if (s.FindObject(other, true)) seen += std::string(" ") + other;
    }
    seen += " roots " + std::to_string(s.Roots().size()) + " witnesses " + std::to_string(s.FindAll<Witness>(true).size()) +
            " objects " + std::to_string(s.ObjectCount());
    journal.push_back(seen);
  }

 private:
  std::string name_;
};

TEST_F(LifecycleTest, ADestroyUnderWayShowsNothingItHasDestroyedAndEndsChildrenFirst) {
  // A scene load destroys at once. Destroyed objects leave the scene's lists in one sweep at
  // the end; till then none of them may be found, counted or walked, and they end in the
  // order they were destroyed.
  f.host->RegisterScene(1, [](Scene& s) {
    auto& root = s.CreateObject("root");
    root.AddComponent<Witness>("root");
    s.CreateObject("first", &root).AddComponent<Witness>("first");
    s.CreateObject("second", &root).AddComponent<Witness>("second");
  });
  f.host->RegisterScene(2, [](Scene&) {});
  f.host->LoadSceneNow(1);
  auto& other = f.scene().CreateObject("other");
  other.AddComponent<Witness>("other");
  // Survives the load, so each line has one object that must stay visible throughout.
  other.KeepAcrossScenes();
  f.Frame();
  journal.clear();
  f.host->LoadSceneNow(2);
  std::vector<std::string> seen, ends;
  // Sorts the lines into two lists, each keeping its own order: ":end" lines come from
  // destructors, the rest from OnDestroyed.
  for (const std::string& line : journal) (line.ends_with(":end") ? ends : seen).push_back(line);
  // An object being destroyed is no longer found, nor is its witness, but it counts as an object
  // and a root until its children are done. So root sees 4 objects, itself included; second, the
  // later child, goes first and also sees 4; first then sees 3, with second finished and root
  // still under way.
  EXPECT_EQ(seen, (std::vector<std::string>{"root sees first second other roots 2 witnesses 3 objects 4",
                                            "second sees first other roots 2 witnesses 2 objects 4",
                                            "first sees other roots 2 witnesses 1 objects 3"}));
  // The callbacks go root, second, first, but deletion ends with the root, so a child's parent
  // still exists when the child's destructor runs.
  EXPECT_EQ(ends, (std::vector<std::string>{"second:end", "first:end", "root:end"}));
  EXPECT_EQ(f.scene().ObjectCount(), 1u);
  EXPECT_EQ(f.scene().Roots(), std::vector<GameObject*>{&other});
  EXPECT_EQ(f.scene().FindAll<Witness>(true).size(), 1u);
}

TEST_F(LifecycleTest, KeptObjectsSurviveSceneLoadsAndOthersAreDestroyed) {
  f.host->RegisterScene(1, [](Scene& s) { s.CreateObject("one").AddComponent<Recorder>("one"); });
  f.host->RegisterScene(2, [](Scene& s) { s.CreateObject("two").AddComponent<Recorder>("two"); });
  f.host->LoadSceneNow(1);
  auto& kept = f.scene().CreateObject("kept");
  kept.AddComponent<Recorder>("kept");
  kept.KeepAcrossScenes();
  f.Frame();
  journal.clear();

  // LoadScene only asks for the load, unlike LoadSceneNow used above, so the old scene must still
  // be current on the next line.
  f.host->LoadScene(2);
  EXPECT_EQ(f.scene().buildIndex(), 1) << "a load waits for the end of the frame";
  f.Frame();
  EXPECT_EQ(f.scene().buildIndex(), 2);
  EXPECT_NE(f.scene().FindObject("kept"), nullptr);
  EXPECT_EQ(f.scene().FindObject("one"), nullptr);
  EXPECT_NE(f.scene().FindObject("two"), nullptr);
  // The old scene is destroyed before the new one is created. The kept object adds no line: it is
  // neither destroyed nor created again. There is no "two:first" either, as the load comes after
  // this frame's callbacks.
  EXPECT_EQ(journal, (std::vector<std::string>{"one:destroyed", "two:create", "two:on"}));
}

TEST_F(LifecycleTest, LoadingAnUnknownSceneLogsAndKeepsTheCurrentOne) {
  f.host->RegisterScene(1, [](Scene& s) { s.CreateObject("one"); });
  f.host->LoadSceneNow(1);
  // Empties the log, so the count below covers the failed load alone.
  log::TakeLines();
  f.host->LoadSceneNow(9);
  EXPECT_EQ(f.scene().buildIndex(), 1);
  auto lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  // The message must name the scene that was asked for.
  EXPECT_NE(lines[0].text.find("9"), std::string::npos);
}

TEST_F(LifecycleTest, FindAllSeesHiddenObjectsOnlyWhenAsked) {
  f.scene().CreateObject("shown").AddComponent<Recorder>("s");
  auto& hidden = f.scene().CreateObject("hidden");
  hidden.SetActive(false);
  // Added while the object is off, so it hasn't had its creation callback; FindAll(true) must list
  // it all the same.
  hidden.AddComponent<Recorder>("h");
  EXPECT_EQ(f.scene().FindAll<Recorder>(true).size(), 2u);
  EXPECT_EQ(f.scene().FindAll<Recorder>(false).size(), 1u);
}

TEST_F(LifecycleTest, TapsReachOnlyActiveObjectsAndPhysicsRunsInFixedSteps) {
  auto& object = f.scene().CreateObject("target");
  auto& recorder = object.AddComponent<Recorder>("t");
  f.Frame(0.05f);
  f.Frame(0.05f);
  // Two frames of 0.05 s make 0.1 s, which is 5 steps of 0.02 s. One frame holds two whole steps
  // and 0.01 s over, so the remainder has to carry into the next frame; dropping it would give 4.
  EXPECT_EQ(recorder.physicsSteps, 5);
  f.host->time().SetTimeScale(0);
  f.Frame(0.5f);
  EXPECT_EQ(recorder.physicsSteps, 5) << "no physics while game time stands still";

  journal.clear();
  f.Tap(object);
  object.SetActive(false);
  f.Tap(object);
  // The first tap arrives and SetActive writes ":off"; the second tap must leave nothing.
  EXPECT_EQ(journal, (std::vector<std::string>{"t:tap", "t:off"}));
}

TEST(TransformTest, WorldValuesFollowTheParentAndReparentingCanKeepThem) {
  HostFixture f;
  auto& parent = f.scene().CreateObject("parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  auto& child = f.scene().CreateObject("child", &parent);
  // One unit forward in the parent's space. The parent's 90 degree turn makes that (1, 0, 0), and
  // its position of 10 brings the child to x = 11, z = 0.
  child.SetLocalPosition({0, 0, 1});
  // A quarter turn clockwise seen from above takes forward (+z) to the right (+x).
  EXPECT_NEAR(child.position().x, 11, 1e-5);
  EXPECT_NEAR(child.position().z, 0, 1e-5);
  EXPECT_NEAR(parent.forward().x, 1, 1e-5);

  // The second argument keeps the world pose. With no parent left, local and world values agree,
  // so the parent's 90 degrees must now show in the child's own angles.
  child.SetParent(nullptr, true);
  EXPECT_NEAR(child.position().x, 11, 1e-5);
  EXPECT_NEAR(child.localEulerAngles().y, 90, 1e-3);

  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 45, 5), glm::vec3(0, 270, 0)}) {
    const glm::quat q = QuatFromEuler(e);
    const glm::quat back = QuatFromEuler(EulerFromQuat(q));
    // Compares turns, not angles, as several sets of angles can describe one turn. q and -q are
    // the same turn too, hence the absolute value: 1 means equal.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5) << e.x << " " << e.y << " " << e.z;
  }
}

// A kept pose stamp must mean the same world position and turn, bit for bit, whatever moved
// above the object and whichever matrices were kept when it was stamped.
TEST(TransformTest, APoseStampHoldsOnlyWhileThePoseDoes) {
  // Stamped with and without the body's own matrix kept: a move must reach the stamp either way.
  for (const bool matrix_read : {false, true}) {
    // Built anew for each pass, so no matrix kept during the first pass can affect the second.
    HostFixture f;
    GameObject& lot = f.scene().CreateObject("lot");
    GameObject& car = f.scene().CreateObject("car", &lot);
    GameObject& body = f.scene().CreateObject("body", &car);
    GameObject& elsewhere = f.scene().CreateObject("elsewhere");
    elsewhere.SetLocalPosition({0, 0, 50});
    car.SetLocalPosition({1, 0, 2});
    body.SetLocalPosition({0, 0.5f, 0});
    const glm::quat square(1, 0, 0, 0);
    const glm::vec3 up(0, 1, 0);

    struct Change {
      const char* what;
      std::function<void()> make;
      bool keeps;  // the stamp stays: nothing the pose hangs on changed
    };
    // The entries run in order on the same objects and lean on each other: "moves to where it is"
    // is no change only because the entry before left the body at (0, 0.5, 1). Inserting or
    // reordering entries can alter what later ones should expect.
    const std::vector<Change> changes = {
        {"nothing", [] {}, true},
        {"the body moves", [&] { body.SetLocalPosition({0, 0.5f, 1}); }, false},
        {"the body moves to where it is", [&] { body.SetLocalPosition({0, 0.5f, 1}); }, true},
        {"the body's x goes from 0 to -0", [&] { body.SetLocalPosition({-0.0f, 0.5f, 1}); }, false},
        {"the car moves", [&] { car.SetLocalPosition({4, 0, 2}); }, false},
        {"the lot turns", [&] { lot.SetLocalRotation(glm::angleAxis(glm::radians(30.0f), up)); }, false},
        {"the lot grows", [&] { lot.SetLocalScale(glm::vec3(2)); }, false},
        {"the car's matrix is read, then the lot moves",
         [&] {
           (void)car.localToWorld();
           lot.SetLocalPosition({0, 0, 3});
         },
         false},
        {"the car turns by a turn nobody reads", [&] { car.SetLocalRotationTurned(square, up, 40); }, false},
        // The stamp read the turn; setting the old value back is a turn back.
        {"the car is set square again", [&] { car.SetLocalRotation(square); }, false},
        {"the body turns by a turn nobody reads", [&] { body.SetLocalRotationTurned(square, up, 15); }, false},
        {"the body is set square again", [&] { body.SetLocalRotation(square); }, false},
        {"the body goes elsewhere", [&] { body.SetParent(&elsewhere); }, false},
        {"the car moves while the body is elsewhere", [&] { car.SetLocalPosition({8, 0, 8}); }, true},
        {"elsewhere moves", [&] { elsewhere.SetLocalPosition({0, 0, 60}); }, false},
        {"the body comes back, staying where it is", [&] { body.SetParent(&car, true); }, false},
    };
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (matrix_read ? ", the body's matrix read" : ""));
      // Taken before the pose is read, and afresh for each entry, so each change is judged on its
      // own.
      const std::uint64_t stamp = body.poseStamp();
      const glm::vec3 position = body.position();
      const glm::quat rotation = body.rotation();
      if (matrix_read) (void)body.localToWorld();
      change.make();
      const bool kept = body.poseStamp() == stamp;
      EXPECT_EQ(kept, change.keeps);
      // Checked in one direction only: a kept stamp promises an unchanged pose, but a new stamp
      // doesn't promise a changed one. The body coming back with its world pose kept still gets a
      // new stamp.
      if (kept) {
        const glm::vec3 position_now = body.position();
        const glm::quat rotation_now = body.rotation();
        // Compares bytes because == treats 0 and -0 as equal, and the stamp tells them apart.
        EXPECT_EQ(std::memcmp(&position, &position_now, sizeof position), 0);
        EXPECT_EQ(std::memcmp(&rotation, &rotation_now, sizeof rotation), 0);
      }
    }
  }
}

// A stamp taken before anything read the pose: it stands for the pose as it was then.
TEST(TransformTest, APoseStampTakenUnreadStillHearsOfMoves) {
  HostFixture f;
  GameObject& lot = f.scene().CreateObject("lot");
  GameObject& car = f.scene().CreateObject("car", &lot);
  GameObject& body = f.scene().CreateObject("body", &car);
  // No position, rotation or matrix is asked for before this, so the stamp can't count on an
  // earlier read having set anything up.
  std::uint64_t stamp = body.poseStamp();
  lot.SetLocalPosition({5, 0, 0});
  EXPECT_NE(body.poseStamp(), stamp) << "a move two levels up, with no matrix read before";

  const glm::quat square(1, 0, 0, 0);
  body.SetLocalRotationTurned(square, {0, 1, 0}, 15);
  stamp = body.poseStamp();
  // Restores the turn from before SetLocalRotationTurned. The stamp was taken in between, so it
  // stands for the 15 degree pose and must not survive.
  body.SetLocalRotation(square);
  EXPECT_NE(body.poseStamp(), stamp) << "turned when stamped, square now";
}

// Two watchers, one of a subtree inside the other's, each hear of every change below its
// object, whoever looked last; neither hears of its own object's transform.
TEST(TransformTest, WatchersOfASubtreeHearOfEveryChangeBelowIt) {
  HostFixture f;
  GameObject& car = f.scene().CreateObject("car");
  GameObject& overlay = f.scene().CreateObject("overlay", &car);
  GameObject& price = f.scene().CreateObject("price", &overlay);
  GameObject& coin = f.scene().CreateObject("coin", &price);
  GameObject& elsewhere = f.scene().CreateObject("elsewhere");

  struct Change {
    const char* what;
    std::function<void()> make;
    // What each watcher should report; they differ when the change is to the price itself, which
    // lies below the overlay but not below the price.
    bool overlay_hears, price_hears;
  };
  // Run in order on one tree, car > overlay > price > coin, each entry starting where the last
  // left off. The switching entries show it: with the coin already off, switching the price off
  // changes nothing below the price. Switching the coin on under it changes nothing in effect, so
  // neither watcher hears. Switching the price on then brings the coin back, and both hear.
  const std::vector<Change> changes = {
      {"the coin moves", [&] { coin.SetLocalPosition({1, 2, 3}); }, true, true},
      {"the coin moves to where it is", [&] { coin.SetLocalPosition({1, 2, 3}); }, false, false},
      {"the coin turns, and is set square before anyone looks",
       [&] {
         coin.SetLocalRotationTurned(glm::quat(1, 0, 0, 0), {0, 0, 1}, 30);
         // Ends square as it began, with no read in between. The watchers must report that
         // something changed, not that the result differs.
         coin.SetLocalRotation(glm::quat(1, 0, 0, 0));
       },
       true, true},
      {"the coin turns, and its turn is read",
       [&] {
         coin.SetLocalRotationTurned(glm::quat(1, 0, 0, 0), {0, 0, 1}, 30);
         (void)coin.localToWorld();
       },
       true, true},
      {"the coin is set square", [&] { coin.SetLocalRotation(glm::quat(1, 0, 0, 0)); }, true, true},
      {"the coin grows", [&] { coin.SetLocalScale(glm::vec3(2)); }, true, true},
      {"the coin's x goes from 0 to -0", [&] { coin.SetLocalPosition({-0.0f, 2, 3}); }, true, true},
      {"the price moves", [&] { price.SetLocalPosition({0, 5, 0}); }, true, false},
      {"the overlay itself moves", [&] { overlay.SetLocalPosition({0, 2, 0}); }, false, false},
      {"the car moves", [&] { car.SetLocalPosition({9, 0, 0}); }, false, false},
      {"the coin is switched off", [&] { coin.SetActive(false); }, true, true},
      {"the price is switched off", [&] { price.SetActive(false); }, true, false},
      {"the coin is switched on below a price that is off", [&] { coin.SetActive(true); }, false, false},
      {"the price is switched on", [&] { price.SetActive(true); }, true, true},
      {"the coin gets a component", [&] { coin.AddComponent<UiRect>(); }, true, true},
      {"a child is made below the coin", [&] { f.scene().CreateObject("shine", &coin); }, true, true},
      {"the coin goes elsewhere", [&] { coin.SetParent(&elsewhere); }, true, true},
      {"the coin moves while elsewhere", [&] { coin.SetLocalPosition({4, 4, 4}); }, false, false},
      {"the coin comes back", [&] { coin.SetParent(&price); }, true, true},
      {"the coin is destroyed", [&] {
         f.scene().Destroy(coin);
         // Destroy waits for the end of the frame, so the frame belongs to the change; without it
         // the coin would still be in the tree when the watchers look.
         f.Frame();
       }, true, true},
  };
  // Both watches start before the first change, giving each watcher its own mark to compare
  // against.
  std::uint64_t overlay_seen = overlay.WatchBelow();
  std::uint64_t price_seen = price.WatchBelow();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    EXPECT_EQ(overlay.ChangedBelowSince(overlay_seen), change.overlay_hears);
    // The outer watcher looks first: the inner one must still hear of the change.
    overlay_seen = overlay.WatchBelow();
    EXPECT_EQ(price.ChangedBelowSince(price_seen), change.price_hears);
    price_seen = price.WatchBelow();
    // With new marks taken and nothing changed since, both must be quiet; otherwise one change
    // would be heard again in the next entry.
    EXPECT_FALSE(overlay.ChangedBelowSince(overlay_seen));
    EXPECT_FALSE(price.ChangedBelowSince(price_seen));
  }
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

// A boot scene that moves on from its creation callback must not pull its own objects out
// from under the callback that is running.
struct MovesOn : Component {
  int to;
  explicit MovesOn(int target) : to(target) {}
  // Asks for an immediate load while this component's own scene is still being created, so the
  // host has to put it off until the callback has returned.
  void OnCreate() override { host().LoadSceneNow(to); }
};

TEST(SceneLoadTest, LoadAskedFromACreationCallbackWaitsForTheCallbackToFinish) {
  testing::HostFixture f;
  f.host->RegisterScene(0, [](Scene& s) { s.CreateObject("boot").AddComponent<MovesOn>(1); });
  f.host->RegisterScene(1, [](Scene& s) { s.CreateObject("area"); });
  // By the time this returns both loads are done: scene 0 creates boot, boot asks for scene 1, and
  // scene 1 replaces it.
  f.host->LoadSceneNow(0);
  EXPECT_EQ(f.scene().buildIndex(), 1);
  EXPECT_EQ(f.scene().FindObject("boot"), nullptr);
  EXPECT_NE(f.scene().FindObject("area"), nullptr);

  auto& mover = f.scene().CreateObject("late");
  // Off before MovesOn is added, so its OnCreate, and the load of scene 0 it asks for, wait for
  // the switch below.
  mover.SetActive(false);
  mover.AddComponent<MovesOn>(0);
  struct SwitchOn : Component {
    GameObject* target = nullptr;
    // Switching the target on runs its OnCreate right here, so the load is asked for while the
    // frame is still going through its objects.
    void OnFrame() override { target->SetActive(true); }
  };
  // The target is set after AddComponent returns, which is soon enough because it is read in
  // OnFrame and no frame has run yet.
  f.scene().CreateObject("switch").AddComponent<SwitchOn>().target = &mover;
  f.Frame();  // the load asked for inside the frame happens at its end, then boot moves on again
  EXPECT_EQ(f.scene().buildIndex(), 1);
  EXPECT_NE(f.scene().FindObject("area"), nullptr);
}

}  // namespace
}  // namespace parklot
