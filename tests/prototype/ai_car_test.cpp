// The simpler free-driving car: it hands its target to its navigation agent once, on its
// first frame, and the agent takes it there.

#include "prototype/ai_car.h"

#include "platform/nav_agent.h"
#include "platform/navigation.h"

#include "platform/fixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace parklot {
namespace {

// Both bases have a member called Run, so the using declaration picks the one that lets time pass;
// without it the call in the tests would be ambiguous.
class AICarTest : public ::testing::Test, public testing::HostFixture {
 protected:
  using testing::HostFixture::Run;

  // Lays one square road 40 units wide with the target well inside it. Emptying the log last keeps
  // lines from the setup out of what the tests count.
  void SetUp() override {
    auto& navigation = scene().CreateObject("navigation").AddComponent<Navigation>();
    std::vector<NavArea> areas(1);
    areas[0].name = "road";
    areas[0].AddRectangle({-20, -20}, {20, 20});
    ASSERT_TRUE(navigation.mesh.Build(areas)) << navigation.mesh.BuildError();
    target = &scene().CreateObject("target");
    target->SetPosition({10, 0, 12});
    log::TakeLines();
  }

  GameObject* target = nullptr;
};

TEST_F(AICarTest, HandsWhereItsTargetIsToTheAgentOnce) {
  GameObject& car = scene().CreateObject("ai car");
  auto& agent = car.AddComponent<NavAgent>();
  car.AddComponent<AICar>(target, &agent);
  EXPECT_FALSE(agent.hasPath()) << "nothing before the first frame";
  Frame();
  EXPECT_EQ(agent.destination(), glm::vec3(10, 0, 12));
  EXPECT_TRUE(agent.hasPath());
  // The target jumps to the opposite side after the first frame, so a car that read it again would
  // show a different destination.
  target->SetPosition({-10, 0, -12});
  Run(10);
  EXPECT_EQ(agent.destination(), glm::vec3(10, 0, 12)) << "once: a target that moves on is not followed";
  EXPECT_LT(glm::distance(car.position(), glm::vec3(10, 0, 12)), 0.1f) << "the agent drove the car there";
  EXPECT_TRUE(log::TakeLines().empty());
}

TEST_F(AICarTest, WithoutTargetOrAgentItSaysWhichIsMissing) {
  struct Case {
    bool withTarget;
    bool withAgent;
    const char* missing;
  };
  for (const Case& c : {Case{false, true, "target"}, Case{true, false, "agent"}}) {
    SCOPED_TRACE(c.missing);
    GameObject& car = scene().CreateObject("lost car");
    // The agent is added in both cases, even when the car is not told of it, so that its lack of a
    // path can be checked either way.
    auto& agent = car.AddComponent<NavAgent>();
    car.AddComponent<AICar>(c.withTarget ? target : nullptr, c.withAgent ? &agent : nullptr);
    Frame();
    // Taking the lines also empties the log, so each case must produce exactly one error of its
    // own.
    const std::vector<LogLine> lines = log::TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_NE(lines[0].text.find("lost car"), std::string::npos);
    EXPECT_NE(lines[0].text.find(std::string(c.missing) + " is not set"), std::string::npos);
    EXPECT_FALSE(agent.hasPath());
    // The car is removed and a frame run before the next case, so only one lost car is in the
    // scene at a time.
    scene().Destroy(car);
    Frame();
  }
}

}  // namespace
}  // namespace parklot
