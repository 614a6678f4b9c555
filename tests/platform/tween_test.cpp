#include "fixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace parklot {
namespace {

using testing::HostFixture;

TEST(EasingTest, KnownPointsAndBothEnds) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},        {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InSine, 0.5f, 1 - std::cos(0.7853982f)}, {Ease::OutSine, 0.5f, std::sin(0.7853982f)},
      {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease);
    EXPECT_EQ(Evaluate(c.ease, 0), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1), 1.0f);
  }
  // The back curves overshoot: past the goal before the end, below the start after it.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
}

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() : object(f.scene().CreateObject("thing")) {}
  TweenEngine& tweens() { return f.host->tweens(); }
  HostFixture f;
  GameObject& object;
};

TEST_F(TweenTest, MoveReachesTheGoalAndCallsBackOnce) {
  int done = 0;
  tweens().Move(object, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  f.Run(0.5, 0.05f);
  EXPECT_NEAR(object.position().x, 5, 1e-3);
  f.Run(0.6, 0.05f);
  EXPECT_EQ(object.position().x, 10);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tweens().IsTweening(&object));
}

TEST_F(TweenTest, EndlessIncrementalRelativeRotationKeepsItsRate) {
  // A wheel: -270 degrees every 0.2 s, for ever.
  tweens().LocalRotate(object, {-270, 0, 0}, 0.2f).SetEase(Ease::Linear).SetRelative().SetLoops(-1, LoopType::Incremental);
  double turned = 0;
  glm::quat last = object.localRotation();
  for (int i = 0; i < 100; ++i) {
    f.Frame(0.01f);
    const glm::quat now = object.localRotation();
    const glm::quat step = now * glm::inverse(last);
    const glm::vec3 axis = glm::axis(step);
    turned += glm::degrees(glm::angle(step)) * (axis.x < 0 ? 1 : -1);
    last = now;
  }
  EXPECT_NEAR(turned, 1350.0, 0.5);
}

TEST_F(TweenTest, RestartAndYoyoLoops) {
  auto& other = f.scene().CreateObject("other");
  tweens().LocalMove(object, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(3, LoopType::Restart);
  tweens().LocalMove(other, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  f.Run(0.75, 0.05f);
  EXPECT_NEAR(object.localPosition().x, 0.5, 1e-3);
  EXPECT_NEAR(other.localPosition().x, 0.5, 1e-3);
  f.Run(1.0, 0.05f);
  EXPECT_EQ(object.localPosition().x, 1);
  EXPECT_EQ(other.localPosition().x, 0);
}

TEST_F(TweenTest, PunchEndsExactlyOnItsStart) {
  object.SetLocalScale({1.5f, 1.5f, 1.5f});
  bool moved = false;
  tweens().PunchScale(object, {0.3f, 0.3f, 0.3f}, 0.4f, 8, 0.5f);
  for (int i = 0; i < 30; ++i) {
    f.Frame(0.0137f);
    moved = moved || object.localScale().x != 1.5f;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(object.localScale(), glm::vec3(1.5f));

  object.SetLocalPosition({2, 3, 4});
  tweens().PunchPosition(object, {1, 0, 0}, 0.3f);
  f.Run(0.1, 0.05f);
  tweens().Kill(&object, true);
  EXPECT_EQ(object.localPosition(), glm::vec3(2, 3, 4)) << "a completed punch sits on its start";
}

TEST_F(TweenTest, OneVibrationSwingsOutOnceAndBackPastTheStartByTheElasticity) {
  auto& stiff = f.scene().CreateObject("stiff");
  tweens().PunchScale(object, {1, 1, 1}, 1.0f, 1, 1.0f).SetEase(Ease::Linear);
  tweens().PunchScale(stiff, {1, 1, 1}, 1.0f, 1, 0.0f).SetEase(Ease::Linear);
  f.Run(0.25, 0.05f);
  EXPECT_NEAR(object.localScale().x, 1.75f, 1e-3) << "out toward start + strength, decaying";
  f.Run(0.5, 0.05f);
  EXPECT_NEAR(object.localScale().x, 0.75f, 1e-3) << "back past the start";
  EXPECT_NEAR(stiff.localScale().x, 1.0f, 1e-3) << "no elasticity, no swing back";
  f.Run(0.3, 0.05f);
  EXPECT_EQ(object.localScale(), glm::vec3(1));
}

TEST_F(TweenTest, OfTwoTweensOnOneValueTheLaterOneWinsEvenInAReusedSlot) {
  // Fill the engine and free its first slot, so the next tween reuses a slot that sits before
  // the first tween's.
  auto& spare = f.scene().CreateObject("spare");
  Tween early = tweens().LocalMove(spare, {1, 0, 0}, 5.0f);
  tweens().LocalMove(object, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  early.Kill();
  tweens().LocalMove(object, {-10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  f.Run(0.5, 0.05f);
  // The later tween reads its start when it begins, after the earlier one's first step (0.5).
  EXPECT_NEAR(object.localPosition().x, 0.5f + (-10 - 0.5f) * 0.5f, 1e-3);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  int callbacks = 0;
  tweens().LocalMove(object, {10, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; });
  f.Run(0.2, 0.05f);
  const float mid = object.localPosition().x;
  EXPECT_EQ(tweens().Kill(&object, false), 1);
  f.Run(1.0, 0.05f);
  EXPECT_EQ(object.localPosition().x, mid);
  EXPECT_EQ(callbacks, 0);

  tweens().LocalMove(object, {20, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; });
  f.Frame(0.05f);
  tweens().Kill(&object, true);
  EXPECT_EQ(object.localPosition().x, 20);
  EXPECT_EQ(callbacks, 1);

  Tween handle = tweens().LocalMove(object, {0, 0, 0}, 1.0f);
  handle.Kill();
  EXPECT_FALSE(handle.IsActive());
  handle.SetEase(Ease::Linear).Kill(true);  // a dead handle does nothing
}

TEST_F(TweenTest, GameTimeTweensStopAtScaleZeroRealTimeTweensRunOn) {
  glm::vec4 colour{1, 1, 1, 0};
  float fill = 0;
  tweens().Fade(object, &colour, &colour, 1.0f, 1.0f).SetEase(Ease::Linear).SetRealTime();
  tweens().Float(object, &fill, &fill, 1.0f, 1.0f).SetEase(Ease::Linear);
  f.host->time().SetTimeScale(0);
  f.Run(0.5, 0.05f);
  EXPECT_NEAR(colour.a, 0.5f, 1e-3);
  EXPECT_EQ(fill, 0.0f);
  EXPECT_EQ(colour.r, 1.0f) << "a fade touches only the alpha";
}

TEST_F(TweenTest, CallbackMayStartTheNextTweenOnTheSameTarget) {
  glm::vec4 colour{0, 1, 0, 0};
  tweens().Fade(object, &colour, &colour, 0.8f, 0.1f).SetEase(Ease::OutSine).OnComplete([&] {
    tweens().Fade(object, &colour, &colour, 0.0f, 0.1f).SetEase(Ease::InSine);
  });
  f.Run(0.1, 0.01f);
  EXPECT_NEAR(colour.a, 0.8f, 0.05f);
  f.Run(0.15, 0.01f);
  EXPECT_EQ(colour.a, 0.0f);
}

TEST_F(TweenTest, DestroyedObjectsLoseTheirTweensSwitchedOffOnesKeepThem) {
  auto& doomed = f.scene().CreateObject("doomed");
  tweens().LocalMove(doomed, {1, 0, 0}, 1.0f);
  tweens().LocalMove(object, {1, 0, 0}, 0.5f);
  object.SetActive(false);
  f.scene().Destroy(doomed);
  f.Frame();
  EXPECT_FALSE(tweens().IsTweening(&doomed));
  f.Run(0.6);
  EXPECT_EQ(object.localPosition().x, 1);
}

}  // namespace
}  // namespace parklot
