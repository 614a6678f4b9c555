/*
 * Steps a headless host frame by frame and checks what the game relies on from it: repeatable
 * runs, scaled and paused time, and services found by their interface. Repeatability is tested by
 * hashing a small world's final state and comparing hashes between runs. The time tests drive the
 * clock by hand and compare game time, real time, sequences and tweens.
 */
#include "fixture.h"
#include "platform/sequence.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>

namespace parklot {
namespace {

// A little world: movers wander by the game's random source and paint themselves from the
// looks-only source; the hash of their state after many frames must not depend on anything
// but the seed and the inputs.
struct Wanderer : Component {
  glm::vec4 paint{1};
  void OnFirstFrame() override { paint = host().looksRandom().ColorHSV(0, 1, 0, 1, 0, 1); }
  void OnFrame() override {
    auto& r = host().random();
    gameObject().SetLocalPosition(gameObject().localPosition() + glm::vec3(r.Range(-1.0f, 1.0f), 0, r.Range(-1.0f, 1.0f)));
    // This draw happens each frame whatever it yields, so a mover takes three numbers per frame
    // from the game's source. The punch changes the scale, which brings tween state into the hash.
    if (r.Range(0, 50) == 0) {
      host().tweens().PunchScale(gameObject(), glm::vec3(0.2f), 0.3f);
    }
  }
};

std::uint64_t RunWorld(std::uint64_t seed, int paints_drawn_elsewhere) {
  testing::HostFixture f(seed);
  // Draws made before the movers exist shift the paint each of them gets. The paint itself is left
  // out of the hash.
  for (int i = 0; i < paints_drawn_elsewhere; ++i) f.host->looksRandom().NextU32();
  for (int i = 0; i < 20; ++i) f.scene().CreateObject(fmt::format("w{}", i)).AddComponent<Wanderer>();
  for (int i = 0; i < 300; ++i) f.Frame(i % 3 == 0 ? 0.016f : 0.02f);
  std::uint64_t hash = 1469598103934665603ULL;
  auto mix = [&](float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Mixing the raw bits lets the smallest difference show, even 0 against -0. The result depends
    // on order, so FindAll has to list the movers in the same order in each run.
    hash = (hash ^ bits) * 1099511628211ULL;
  };
  for (auto* w : f.scene().FindAll<Wanderer>()) {
    mix(w->gameObject().localPosition().x);
    mix(w->gameObject().localPosition().z);
    mix(w->gameObject().localScale().x);
  }
  return hash;
}

TEST(HostTest, SameSeedAndInputsGiveTheSameGameAndLooksNeverShiftIt) {
  const auto first = RunWorld(11, 0);
  EXPECT_EQ(first, RunWorld(11, 0));
  EXPECT_EQ(first, RunWorld(11, 5)) << "a cosmetic draw changed the game";
  EXPECT_NE(first, RunWorld(12, 0));
}

TEST(HostTest, TimeAdvancesByTheScaledStep) {
  testing::HostFixture f;
  f.Frame(0.1f);
  f.host->time().SetTimeScale(0.5f);
  f.Frame(0.1f);
  // A negative scale is held at 0. Game time is then 0.1 + 0.1 * 0.5 + 0 = 0.15, while real time
  // gains the full 0.1 each frame.
  f.host->time().SetTimeScale(-3);
  EXPECT_EQ(f.host->time().timeScale, 0);
  f.Frame(0.1f);
  EXPECT_NEAR(f.host->time().gameTime, 0.15, 1e-6);
  EXPECT_NEAR(f.host->time().realTime, 0.3, 1e-6);
  EXPECT_EQ(f.host->time().frameCount, 3);
  EXPECT_EQ(f.host->time().deltaTime, 0);
}

// The player's pause stops everything on game time and nothing on real time, and leaves the
// game's own time scale alone.
struct Paced : Component {
  int gameTicks = 0;
  int realTicks = 0;
  void OnFirstFrame() override {
    // The counters are passed by reference into coroutines that never end, so they must live as
    // long as the sequences; as members they do.
    StartSequence("game", Count(gameTicks, false));
    StartSequence("real", Count(realTicks, true));
  }
  Sequence Count(int& ticks, bool real) {
    for (;;) {
      co_await (real ? WaitRealSeconds(0.1) : WaitSeconds(0.1));
      ++ticks;
    }
  }
};

TEST(HostTest, ThePauseStopsGameTimeWhileRealTimeSequencesAndTweensGoOn) {
  testing::HostFixture f;
  GameObject& object = f.scene().CreateObject("paced");
  auto& paced = object.AddComponent<Paced>();
  GameObject& banner = f.scene().CreateObject("banner");
  f.host->time().SetTimeScale(0.5f);
  // One frame before the pause lets OnFirstFrame start both sequences.
  f.Frame(0.01f);
  f.host->tweens().LocalMove(object, {10, 0, 0}, 1);
  f.host->tweens().Scale(banner, glm::vec3(2), 1).SetRealTime();

  f.host->time().paused = true;
  const double game_time = f.host->time().gameTime;
  f.Run(0.5, 0.01f);
  EXPECT_EQ(f.host->time().gameTime, game_time);
  EXPECT_EQ(f.host->time().deltaTime, 0);
  EXPECT_EQ(paced.gameTicks, 0);
  EXPECT_EQ(object.localPosition().x, 0) << "a game-time tween waits";
  // Fifty frames of 0.01 make about five waits of 0.1; the bound of 4 leaves room for rounding at
  // frame edges.
  EXPECT_GE(paced.realTicks, 4);
  EXPECT_GT(banner.localScale().x, 1.2f) << "a real-time tween goes on";
  EXPECT_EQ(f.host->time().timeScale, 0.5f);

  f.host->time().paused = false;
  f.Run(0.5, 0.01f);
  // Half a second at scale 0.5 is 0.25 of game time, enough for two waits of 0.1.
  EXPECT_NEAR(f.host->time().gameTime - game_time, 0.25, 1e-3) << "at the game's own scale again";
  EXPECT_GE(paced.gameTicks, 2);
  EXPECT_GT(object.localPosition().x, 0);
}

TEST(HostTest, ServicesByInterface) {
  struct Haptics {
    virtual ~Haptics() = default;
    virtual int Pulses() = 0;
  };
  struct Recording : Haptics {
    int Pulses() override { return 3; }
  };
  testing::HostFixture f;
  EXPECT_EQ(f.host->Find<Haptics>(), nullptr);
  // The service is filed under the interface named here, not under the class that implements it.
  f.host->Provide<Haptics>(std::make_shared<Recording>());
  ASSERT_NE(f.host->Find<Haptics>(), nullptr);
  EXPECT_EQ(f.host->Find<Haptics>()->Pulses(), 3);
  // Providing again replaces the one found before.
  struct Silent : Haptics {
    int Pulses() override { return 0; }
  };
  f.host->Provide<Haptics>(std::make_shared<Silent>());
  EXPECT_EQ(f.host->Find<Haptics>()->Pulses(), 0);
  EXPECT_EQ(&Host::Current(), f.host.get());
}

}  // namespace
}  // namespace parklot
