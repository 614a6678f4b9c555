// The scene calls each callback only on the components that take it, and finds components by
// type from an index; both must give what a walk over every component would have given.

#include "fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace parklot {
namespace {

using testing::HostFixture;

std::vector<std::string> journal;

// Writes its frames into the journal and runs an action on a chosen frame.
class Ticker : public Component {
 public:
  explicit Ticker(std::string name) : name_(std::move(name)) {}
  std::function<void()> onFrame;

 protected:
  void OnFirstFrame() override { journal.push_back(name_ + ":first"); }
  void OnFrame() override {
    journal.push_back(name_);
    if (onFrame) std::exchange(onFrame, nullptr)();
  }

 private:
  std::string name_;
};

class Stepper : public Component {
 public:
  int steps = 0;

 protected:
  void OnPhysicsStep() override { ++steps; }
};

class Plain : public Component {};
class Special : public Plain {};

class CallbackListsTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  Ticker& AddTicker(const std::string& name) {
    return f.scene().CreateObject(name).AddComponent<Ticker>(name);
  }
  HostFixture f;
};

TEST_F(CallbackListsTest, SwitchingDuringTheFrameWalkActsAsAWalkInCreationOrder) {
  Ticker& a = AddTicker("a");
  Ticker& b = AddTicker("b");
  Ticker& c = AddTicker("c");
  Ticker& d = AddTicker("d");
  Ticker& e = AddTicker("e");
  f.Frame();
  e.gameObject().SetActive(false);
  f.Frame();
  journal.clear();

  // b switches a (already called) off and on, c off, and e (later, started before) on.
  b.onFrame = [&] {
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    c.gameObject().SetActive(false);
    e.gameObject().SetActive(true);
  };
  // d disables itself after its own call and disables b, which has had its turn.
  d.onFrame = [&] {
    d.SetEnabled(false);
    b.SetEnabled(false);
  };
  f.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "d", "e"}));

  journal.clear();
  c.gameObject().SetActive(true);
  d.SetEnabled(true);
  f.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "c", "d", "e"}));
}

TEST_F(CallbackListsTest, OnlyActiveEnabledComponentsThatOverrideACallbackAreListedForIt) {
  for (int i = 0; i < 50; ++i) f.scene().CreateObject("prop").AddComponent<Plain>();
  Ticker& ticker = AddTicker("t");
  Stepper& stepper = f.scene().CreateObject("s").AddComponent<Stepper>();
  f.Frame(0.05f);
  EXPECT_EQ(f.scene().frameCallbackCount(), 1u);
  EXPECT_EQ(f.scene().physicsCallbackCount(), 1u);
  EXPECT_EQ(stepper.steps, 2);

  ticker.gameObject().SetActive(false);
  stepper.SetEnabled(false);
  EXPECT_EQ(f.scene().frameCallbackCount(), 0u);
  EXPECT_EQ(f.scene().physicsCallbackCount(), 0u);
  f.Frame(0.05f);
  EXPECT_EQ(stepper.steps, 2);

  ticker.gameObject().SetActive(true);
  stepper.SetEnabled(true);
  f.Frame(0.05f);
  EXPECT_EQ(f.scene().frameCallbackCount(), 1u);
  // 0.15 s in all is 7 steps; 3 of them fell while nobody took them: the clock ran on.
  EXPECT_EQ(stepper.steps, 4);

  f.scene().Destroy(ticker.gameObject());
  f.scene().Destroy(stepper.gameObject());
  f.Frame();
  EXPECT_EQ(f.scene().frameCallbackCount(), 0u);
  EXPECT_EQ(f.scene().physicsCallbackCount(), 0u);
}

TEST_F(CallbackListsTest, FirstFramesWaitForObjectsSwitchedOffOrComponentsDisabledBeforeThem) {
  Ticker& pooled = AddTicker("pooled");
  Ticker& disabled = AddTicker("disabled");
  pooled.gameObject().SetActive(false);
  disabled.SetEnabled(false);
  f.Run(0.5);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(f.scene().firstFrameCount(), 0u) << "waiting components are walked every frame";

  pooled.gameObject().SetActive(true);
  f.Frame();
  disabled.SetEnabled(true);
  f.Frame();
  EXPECT_EQ(journal,
            (std::vector<std::string>{"pooled:first", "pooled", "disabled:first", "pooled", "disabled"}));
}

TEST_F(CallbackListsTest, ObjectsRevealedByAFirstFrameGetTheirsBeforeTheFrame) {
  Ticker& later = AddTicker("later");
  later.gameObject().SetActive(false);
  struct Revealer : Component {
    GameObject* reveal = nullptr;
    void OnFirstFrame() override {
      journal.push_back("revealer:first");
      reveal->SetActive(true);
    }
  };
  f.scene().CreateObject("revealer").AddComponent<Revealer>().reveal = &later.gameObject();
  f.Frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"revealer:first", "later:first", "later"}));
}

TEST_F(CallbackListsTest, SwitchingASubtreeOnCreatesItsWaitingComponentsInCreationOrder) {
  std::vector<std::string> created;
  struct Creation : Component {
    Creation(std::vector<std::string>& out, std::string name) : out(out), name(std::move(name)) {}
    std::vector<std::string>& out;
    std::string name;
    std::function<void()> action;
    void OnCreate() override {
      out.push_back(name);
      if (action) action();
    }
  };
  Scene& scene = f.scene();
  GameObject& root = scene.CreateObject("root");
  root.SetActive(false);
  GameObject& child = scene.CreateObject("child", &root);
  GameObject& hiddenChild = scene.CreateObject("hidden child", &root);
  hiddenChild.SetActive(false);
  GameObject& elsewhere = scene.CreateObject("elsewhere");
  elsewhere.SetActive(false);
  child.AddComponent<Creation>(created, "child");
  hiddenChild.AddComponent<Creation>(created, "hidden child");
  root.AddComponent<Creation>(created, "root").action = [&] { elsewhere.SetActive(true); };
  elsewhere.AddComponent<Creation>(created, "elsewhere");
  EXPECT_TRUE(created.empty());

  // The root's creation switches on another tree, whose creation runs inside it.
  root.SetActive(true);
  EXPECT_EQ(created, (std::vector<std::string>{"child", "root", "elsewhere"}));
  hiddenChild.SetActive(true);
  EXPECT_EQ(created.back(), "hidden child");
  EXPECT_EQ(created.size(), 4u);
}

TEST_F(CallbackListsTest, TheTypeIndexFollowsAddsDestructionAndSwitchingInCreationOrder) {
  Scene& scene = f.scene();
  Plain& first = scene.CreateObject("1").AddComponent<Plain>();
  EXPECT_EQ(scene.FindAll<Plain>(), (std::vector<Plain*>{&first}));  // the index is built here
  EXPECT_EQ(scene.FindFirst<Special>(), nullptr);

  Special& special = scene.CreateObject("2").AddComponent<Special>();
  GameObject& hidden = scene.CreateObject("3");
  hidden.SetActive(false);
  Plain& third = hidden.AddComponent<Plain>();
  Plain& fourth = scene.CreateObject("4").AddComponent<Plain>();
  EXPECT_EQ(scene.FindAll<Plain>(), (std::vector<Plain*>{&first, &special, &third, &fourth}));
  EXPECT_EQ(scene.FindAll<Plain>(false), (std::vector<Plain*>{&first, &special, &fourth}));
  EXPECT_EQ(scene.FindAll<Special>(), (std::vector<Special*>{&special}));
  EXPECT_EQ(scene.FindFirst<Plain>(true), &first);

  // Marked for destruction: gone from every look-up at once, out of the index at the frame's end.
  scene.Destroy(first.gameObject());
  EXPECT_EQ(scene.FindFirst<Plain>(), &special);
  f.Frame();
  scene.Destroy(special.gameObject());
  f.Frame();
  EXPECT_EQ(scene.FindAll<Plain>(), (std::vector<Plain*>{&third, &fourth}));
  EXPECT_EQ(scene.FindFirst<Special>(true), nullptr);
  EXPECT_EQ(scene.FindFirst<Ticker>(true), nullptr);
}

}  // namespace
}  // namespace parklot
