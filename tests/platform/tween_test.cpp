#include "fixture.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace parklot {
namespace {

using testing::HostFixture;

// The In and Out forms mirror each other, Out(t) = 1 - In(1 - t): InBack gives -0.0876975 at one
// half and OutBack 1 + 0.0876975. The ends are compared without tolerance, since an end that is
// off by rounding would leave a finished tween beside its goal.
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
  // Must stay declared before object: members are initialised in declaration order, and object
  // refers into this host's scene.
  HostFixture f;
  GameObject& object;
};

TEST_F(TweenTest, MoveReachesTheGoalAndCallsBackOnce) {
  int done = 0;
  tweens().Move(object, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  f.Run(0.5, 0.05f);
  EXPECT_NEAR(object.position().x, 5, 1e-3);
  // Runs to 1.1 s, past the end of the tween, so the exact 10 shows that the overshoot is cut off,
  // and the count of one that later frames do not call back again.
  f.Run(0.6, 0.05f);
  EXPECT_EQ(object.position().x, 10);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tweens().IsTweening(&object));
}

TEST_F(TweenTest, EndlessIncrementalRelativeRotationKeepsItsRate) {
  // A wheel: -270 degrees every 0.2 s, for ever.
  tweens().LocalRotate(object, {-270, 0, 0}, 0.2f).SetEase(Ease::Linear).SetRelative().SetLoops(-1, LoopType::Incremental);
  // Summed frame by frame because the final rotation cannot show whole turns. 270 degrees in 0.2 s
  // is 1350 a second, or 13.5 in each of the hundred frames of 0.01 s. The goal is negative about
  // x, so a step whose axis points to negative x counts as forward.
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
  // At 0.75 s both are halfway through their second loop and read 0.5, one going out again from 0,
  // the other coming back from 1. The ends tell them apart: the third restart finishes on 1 at 1.5
  // s, the yoyo's second loop on 0 at 1.0 s.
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
    // Thirty steps of 0.0137 s make 0.411 s, and the 29th stands at 0.397, so no frame lands on
    // the end at 0.4. The last one has to put the start value back exactly and not the curve's
    // value near it.
    f.Frame(0.0137f);
    moved = moved || object.localScale().x != 1.5f;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(object.localScale(), glm::vec3(1.5f));

  object.SetLocalPosition({2, 3, 4});
  tweens().PunchPosition(object, {1, 0, 0}, 0.3f);
  f.Run(0.1, 0.05f);
  // Cut off at 0.1 s of 0.3, in mid-swing. Completing a punch means going back to the start, as
  // its strength is an offset and not a goal.
  tweens().Kill(&object, true);
  EXPECT_EQ(object.localPosition(), glm::vec3(2, 3, 4)) << "a completed punch sits on its start";
}

TEST_F(TweenTest, OneVibrationSwingsOutOnceAndBackPastTheStartByTheElasticity) {
  auto& stiff = f.scene().CreateObject("stiff");
  tweens().PunchScale(object, {1, 1, 1}, 1.0f, 1, 1.0f).SetEase(Ease::Linear);
  tweens().PunchScale(stiff, {1, 1, 1}, 1.0f, 1, 0.0f).SetEase(Ease::Linear);
  // With strength 1 and a swing that fades linearly, the offset at 0.25 s is 1 - 0.25 = 0.75
  // outward, and at 0.75 s it is 1 - 0.75 = 0.25 the other way. Elasticity scales that second
  // part, so at zero the stiff twin stands at 1.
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
  // Made last but placed in the freed slot, ahead of the older move. Updates must follow creation
  // order: in slot order the older move would write last and leave x at 5. The expected value is
  // 0.5 - 10.5 * 0.5 = -4.75.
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
  // Kill returns how many tweens it ended. Without completing, the value stays where the last
  // frame put it and the callback is dropped; with completing, further down, the value jumps to
  // the goal and the callback runs.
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

TEST_F(TweenTest, ATweenKilledByAnEarlierOnesCallbackStopsOnThatFrame) {
  auto& killed = f.scene().CreateObject("killed");
  auto& made = f.scene().CreateObject("made");
  Tween later;
  tweens().LocalMove(object, {1, 0, 0}, 0.08f).OnComplete([&] {
    later.Kill();
    // Likely in the slot just freed; it moves first on the next frame.
    tweens().LocalMove(made, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  });
  later = tweens().LocalMove(killed, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  f.Frame(0.05f);
  const float held = killed.localPosition().x;
  EXPECT_NEAR(held, 0.5f, 1e-4);
  f.Frame(0.05f);  // the first tween ends
  EXPECT_EQ(killed.localPosition().x, held);
  EXPECT_EQ(made.localPosition().x, 0);
  f.Frame(0.05f);
  EXPECT_EQ(killed.localPosition().x, held);
  EXPECT_NEAR(made.localPosition().x, 0.5f, 1e-4) << "one step, not two";
}

TEST_F(TweenTest, ACustomSetterMayStartManyTweensOrEndItsOwn) {
  // A setter is game code: it may start tweens enough to make the engine find room for them,
  // or kill the tween it belongs to, in the middle of its call, on any frame, its last too.
  struct Play {
    TweenEngine* tweens = nullptr;
    std::vector<GameObject*> moved;
    int calls = 0;
    float last = -1;
    Tween own;
    int own_calls = 0;
  } play;
  play.tweens = &tweens();
  for (int i = 0; i < 300; ++i) play.moved.push_back(&f.scene().CreateObject("moved"));
  // Setters that hold one pointer, as small as a setter gets: kept inside the tween itself.
  tweens().Custom(object, &object, 0, 1, 0.2f, [p = &play](float v) {
    p->last = v;
    if (++p->calls != 2 && v != 1) return;
    // The later of two moves on one object has the last word.
    for (GameObject* o : p->moved) p->tweens->LocalMove(*o, {v == 1 ? 2.0f : 1.0f, 0, 0}, 0.5f);
  }).SetEase(Ease::Linear);
  play.own = tweens().Custom(object, &play, 0, 1, 1.0f, [p = &play](float) {
    if (++p->own_calls == 2) p->own.Kill();
  });
  for (int frame = 0; frame < 40; ++frame) f.Frame(0.05f);
  EXPECT_EQ(play.last, 1.0f) << "the setter that started tweens ran on to its end";
  EXPECT_EQ(play.own_calls, 2) << "a setter that ended its own tween is not called again";
  for (GameObject* o : play.moved) EXPECT_EQ(o->localPosition().x, 2.0f);
  EXPECT_EQ(tweens().ActiveCount(), 0);
  // The slots freed are whole: new tweens run in them as any other.
  for (GameObject* o : play.moved) tweens().LocalMove(*o, {3, 0, 0}, 0.1f);
  for (int frame = 0; frame < 3; ++frame) f.Frame(0.05f);
  for (GameObject* o : play.moved) EXPECT_EQ(o->localPosition().x, 3.0f);
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, ADelaySetOnARunningTweenHoldsItForThatLong) {
  Tween move = tweens().LocalMove(object, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
  f.Run(0.25, 0.05f);
  const float held = object.localPosition().x;
  EXPECT_GT(held, 0);
  move.SetDelay(0.5f);
  f.Run(0.4, 0.05f);
  EXPECT_EQ(object.localPosition().x, held);
  f.Run(0.2, 0.05f);
  EXPECT_GT(object.localPosition().x, held);
}

TEST_F(TweenTest, GameTimeTweensStopAtScaleZeroRealTimeTweensRunOn) {
  glm::vec4 colour{1, 1, 1, 0};
  float fill = 0;
  // The tweens write through these addresses, so the two locals have to live as long as frames are
  // run. The object is what the tweens belong to, not what they change.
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
  // The callback adds a tween to the engine while the engine is still finishing this one, on the
  // same value. The new fade must neither be lost nor be overwritten by the old one's last step.
  tweens().Fade(object, &colour, &colour, 0.8f, 0.1f).SetEase(Ease::OutSine).OnComplete([&] {
    tweens().Fade(object, &colour, &colour, 0.0f, 0.1f).SetEase(Ease::InSine);
  });
  f.Run(0.1, 0.01f);
  // The tolerance leaves room for the hand-over: ten steps of 0.01 s may add up to just under or
  // over 0.1, so the second fade may or may not have begun.
  EXPECT_NEAR(colour.a, 0.8f, 0.05f);
  f.Run(0.15, 0.01f);
  EXPECT_EQ(colour.a, 0.0f);
}

TEST_F(TweenTest, DestroyedObjectsLoseTheirTweensSwitchedOffOnesKeepThem) {
  auto& doomed = f.scene().CreateObject("doomed");
  tweens().LocalMove(doomed, {1, 0, 0}, 1.0f);
  tweens().LocalMove(object, {1, 0, 0}, 0.5f);
  // This move has an end, so it goes on while the object is off and is done by 0.6 s.
  object.SetActive(false);
  f.scene().Destroy(doomed);
  f.Frame();
  EXPECT_FALSE(tweens().IsTweening(&doomed));
  f.Run(0.6);
  EXPECT_EQ(object.localPosition().x, 1);
}

}  // namespace
}  // namespace parklot

namespace parklot {
namespace {

// Two objects run the same endless tween; one is switched off for a while. Once it is back
// it must show what its twin shows, as if it had run all along, though it cost nothing while off.
class SleepingTweenTest : public ::testing::Test {
 protected:
  SleepingTweenTest() : shown(f.scene().CreateObject("shown")), pooled(f.scene().CreateObject("pooled")) {}
  TweenEngine& tweens() { return f.host->tweens(); }
  HostFixture f;
  GameObject& shown;
  GameObject& pooled;
};

// Adds three terms that are not negative, so a small sum bounds each of them. A quaternion and its
// negative are the same rotation, hence the absolute value. The rotation term is one minus the
// cosine of half the angle between the two, which grows slowly: one degree apart gives about
// 0.00004.
float Difference(const GameObject& a, const GameObject& b) {
  const float rotation = 1 - std::abs(glm::dot(a.localRotation(), b.localRotation()));
  return glm::length(a.localPosition() - b.localPosition()) + glm::length(a.localScale() - b.localScale()) + rotation;
}

TEST_F(SleepingTweenTest, AnEndlessTweenSwitchedOffShowsWhatItWouldHaveShownWhenSwitchedOn) {
  // The cases differ in how a missed stretch has to be made up: incremental loops add up over the
  // time away, a yoyo depends on whether the loop is odd or even, a punch only on the place within
  // its loop, and the last case follows the other clock.
  const struct {
    const char* name;
    std::function<Tween(TweenEngine&, GameObject&)> start;
  } cases[] = {
      {"wheel spin", [](TweenEngine& t, GameObject& o) {
         return t.LocalSpin(o, {1, 0, 0}, -270, 0.2f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
       }},
      {"euler rotation", [](TweenEngine& t, GameObject& o) {
         return t.LocalRotate(o, {0, 90, 0}, 0.7f).SetRelative().SetLoops(-1, LoopType::Incremental);
       }},
      {"yoyo move", [](TweenEngine& t, GameObject& o) {
         return t.LocalMove(o, {3, 0, 0}, 0.45f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
       }},
      {"punch loop", [](TweenEngine& t, GameObject& o) {
         return t.PunchScale(o, {0.3f, 0.3f, 0}, 0.8f, 4).SetLoops(-1);
       }},
      {"real time", [](TweenEngine& t, GameObject& o) {
         return t.LocalMove(o, {1, 0, 0}, 0.3f).SetRealTime().SetLoops(-1, LoopType::Incremental);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases leave endless tweens on the same two objects; they would go on writing over
    // the poses set below.
    tweens().Clear();
    for (GameObject* o : {&shown, &pooled}) {
      o->SetLocalPosition({0, 0, 0});
      o->SetLocalRotation({1, 0, 0, 0});
      o->SetLocalScale({1, 1, 1});
      c.start(tweens(), *o);
    }
    f.Run(0.25);
    pooled.SetActive(false);
    f.Run(0.5);
    EXPECT_EQ(tweens().SleepingCount(), 1);
    // Standing still in game time: only real-time tweens go on.
    f.host->time().SetTimeScale(0);
    // From here the two clocks differ: by the time it is switched on, the pooled object has missed
    // about 2.17 s of real time but 1.87 s of game time. A tween has to catch up by the clock it
    // runs on.
    f.Run(0.3);
    f.host->time().SetTimeScale(1);
    f.Run(1.37);
    pooled.SetActive(true);
    // No frame has run since SetActive, so waking and catching up both happen inside that call. An
    // object taken back into use never shows its old pose.
    EXPECT_EQ(tweens().SleepingCount(), 0);
    EXPECT_LT(Difference(pooled, shown), 1e-3f);
    f.Run(0.2);
    EXPECT_LT(Difference(pooled, shown), 1e-3f) << "it runs on from there";
  }
}

TEST_F(SleepingTweenTest, KillingASleepingTweenLeavesItWhereItWouldStand) {
  for (GameObject* o : {&shown, &pooled}) {
    tweens().LocalSpin(*o, {1, 0, 0}, 270, 0.2f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
  }
  pooled.SetActive(false);
  f.Run(0.61);
  tweens().Kill(&shown);
  // The sleeping spin is a little over three loops behind what the object shows. Once it is killed
  // no tween is left to correct the pose, and no frame follows, so the missed turn must be applied
  // by the kill or by the switch-on.
  tweens().Kill(&pooled);
  pooled.SetActive(true);
  EXPECT_LT(Difference(pooled, shown), 1e-3f);
  EXPECT_EQ(tweens().ActiveCount(), 0);
}

TEST_F(SleepingTweenTest, AWokenTweenKeepsItsPlaceInCreationOrder) {
  // The spin is older; the turn made while it slept is newer and has the last word.
  tweens().LocalSpin(pooled, {1, 0, 0}, 270, 0.2f).SetLoops(-1, LoopType::Incremental);
  pooled.SetActive(false);
  f.Frame();
  // It has an end and so stays awake while the endless spin sleeps. Both write the same rotation,
  // so when the spin wakes it has to go back in before this one and not behind it.
  tweens().LocalSpin(pooled, {0, 1, 0}, 90, 10.0f);
  f.Frame();
  pooled.SetActive(true);
  f.Frame();
  // The spin about x alone leaves no y in the rotation; the turn about y sets its own.
  EXPECT_GT(std::abs(pooled.localRotation().y), 0.001f);
}

TEST_F(SleepingTweenTest, TweensThatEndStillEndOnTheirFrameWhileSwitchedOff) {
  int done = 0;
  tweens().LocalMove(pooled, {2, 0, 0}, 0.5f).OnComplete([&] { ++done; });
  pooled.SetActive(false);
  f.Run(0.45);
  EXPECT_EQ(done, 0);
  // A tween that ends owes its callback on a certain frame, so it is kept running and not put to
  // sleep. The callback comes between 0.45 and 0.55 s, with the object still off.
  EXPECT_EQ(tweens().SleepingCount(), 0);
  f.Run(0.1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(pooled.localPosition().x, 2);
}

TEST(SpinTest, TurnsAboutItsAxisFromWhereverTheObjectStands) {
  HostFixture f;
  // Past 90 degrees about x, Euler angles read back as (180 - x, 180, 180): turning those
  // would spin the wheel the wrong way.
  for (const float from : {0.0f, 60.0f, 120.0f, -150.0f}) {
    SCOPED_TRACE(from);
    GameObject& wheel = f.scene().CreateObject("wheel");
    // The tilt about z makes the order of the factors matter. The expected rotation multiplies the
    // turn on the right of the start, so the spin goes about the wheel's own axis; turning about
    // the parent's x would end elsewhere.
    wheel.SetLocalRotation(glm::angleAxis(glm::radians(from), glm::vec3(1, 0, 0)) *
                           glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
    const glm::quat start = wheel.localRotation();
    f.host->tweens().LocalSpin(wheel, {1, 0, 0}, -270, 0.2f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    f.Run(0.3, 0.01f);  // a loop and a half: -405 degrees
    const glm::quat expected = start * glm::angleAxis(glm::radians(-405.0f), glm::vec3(1, 0, 0));
    EXPECT_GT(std::abs(glm::dot(wheel.localRotation(), expected)), 1 - 1e-5f);
  }
}

// The spin's rotation is worked out only when read: every way of reading it, the object's own
// or through a child, must see the turn of the last frame.
TEST(SpinTest, EveryReadSeesTheTurnOfTheLastFrame) {
  const glm::vec3 x{1, 0, 0};
  // Where a 90-degree spin of one second stands at 0.5 s with linear easing.
  const glm::quat half = glm::angleAxis(glm::radians(45.0f), x);
  const struct {
    const char* name;
    // Gives the distance between what one way of reading returns and what a 45-degree turn should
    // give, zero being a match.
    std::function<float(const GameObject& wheel, const GameObject& hub)> error;
  } reads[] = {
      {"local rotation", [&](const GameObject& w, const GameObject&) { return 1 - std::abs(glm::dot(w.localRotation(), half)); }},
      {"rotation", [&](const GameObject& w, const GameObject&) { return 1 - std::abs(glm::dot(w.rotation(), half)); }},
      {"euler angles", [](const GameObject& w, const GameObject&) { return std::abs(w.localEulerAngles().x - 45); }},
      {"forward", [&](const GameObject& w, const GameObject&) { return glm::length(w.forward() - half * glm::vec3(0, 0, 1)); }},
      {"matrix", [&](const GameObject& w, const GameObject&) {
         return glm::length(w.TransformPoint({0, 1, 0}) - half * glm::vec3(0, 1, 0));
       }},
      {"child position", [&](const GameObject&, const GameObject& h) {
         return glm::length(h.position() - half * glm::vec3(0, 1, 0));
       }},
      {"child rotation", [&](const GameObject&, const GameObject& h) { return 1 - std::abs(glm::dot(h.rotation(), half)); }},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.name);
    // A fresh host for each way of reading, so the read under test is the first after the last
    // frame. On a shared wheel an earlier read would already have worked the rotation out, and a
    // read that misses the pending turn would pass.
    HostFixture f;
    GameObject& wheel = f.scene().CreateObject("wheel");
    GameObject& hub = f.scene().CreateObject("hub", &wheel);
    // Set off the axis, so the wheel's turn moves the hub as well as rotating it: (0, 1, 0) goes
    // to about (0, 0.707, 0.707).
    hub.SetLocalPosition({0, 1, 0});
    f.host->tweens().LocalSpin(wheel, x, 90, 1.0f).SetEase(Ease::Linear);
    f.Run(0.5, 0.05f);
    EXPECT_LT(read.error(wheel, hub), 1e-4f);
  }
}

TEST(SpinTest, AWriteOfTheRotationReplacesTheTurnNotYetWorkedOut) {
  HostFixture f;
  GameObject& wheel = f.scene().CreateObject("wheel");
  Tween spin = f.host->tweens().LocalSpin(wheel, {1, 0, 0}, 90, 1.0f).SetEase(Ease::Linear);
  f.Run(0.5, 0.05f);
  const glm::quat upright = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
  // Nothing has read the rotation since the run, so the turn of 45 degrees may still be pending.
  // This write must discard it, or the next read would put it over the new value.
  wheel.SetLocalRotation(upright);
  // Killed before another frame, so the spin gets no chance to write again. The kill must not
  // bring the discarded turn back, and the frames after it show that nothing arrives late.
  spin.Kill();
  f.Run(0.2, 0.05f);
  EXPECT_GT(std::abs(glm::dot(wheel.localRotation(), upright)), 1 - 1e-6f);
}

}  // namespace
}  // namespace parklot
