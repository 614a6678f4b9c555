/*
 * Opens the pause card on a test host and watches two counters, one on game time and one on real
 * time: the first has to stand still while the other goes on. Taps are written in HUD units and
 * converted by the HUD's own placement, so they reach the buttons at the viewport's size.
 */
#include "pause_card.h"

#include "platform/fixture.h"
#include "platform/input.h"
#include "platform/sequence.h"

#include <gtest/gtest.h>

namespace parklot::app {
namespace {

struct Ticker : Component {
  int gameTicks = 0;
  int realTicks = 0;
  void OnFirstFrame() override {
    InvokeRepeating("game", 0.1, 0.1, [this] { ++gameTicks; });
    StartSequence("real", Real());
  }
  Sequence Real() {
    for (;;) {
      co_await WaitRealSeconds(0.1);
      ++realTicks;
    }
  }
};

class PauseCardTest : public ::testing::Test {
 protected:
  PauseCardTest() { f.host->viewport() = {540, 960}; }
  glm::vec2 OnScreen(glm::vec2 units) const { return PlaceHud(HudLayer{}, f.host->viewport()).ToScreen(units); }

  testing::HostFixture f;
  PauseCard card{*f.host};
};

TEST_F(PauseCardTest, GameTimeStopsUnderTheCardAndResumesWhereItWas) {
  auto& ticker = f.scene().CreateObject("ticker").AddComponent<Ticker>();
  f.Run(0.35);
  const int game_ticks = ticker.gameTicks;
  // Without a tick before the pause, an unchanged count afterwards would prove nothing.
  ASSERT_GT(game_ticks, 0);

  card.Open();
  ASSERT_TRUE(card.showing());
  const int real_ticks = ticker.realTicks;
  f.Run(1);
  EXPECT_EQ(ticker.gameTicks, game_ticks) << "nothing on game time moves";
  // One second of 0.1 second waits is about 10 ticks; asking for 9 allows for waits that end on a
  // frame boundary.
  EXPECT_GE(ticker.realTicks - real_ticks, 9) << "real-time sequences go on";

  EXPECT_EQ(card.Tap(OnScreen({300, 600}), f.host->viewport()), PauseCard::Choice::None);
  EXPECT_TRUE(card.showing()) << "a tap beside the buttons changes nothing";
  EXPECT_EQ(card.Tap(OnScreen(PauseCard::kResumeAt), f.host->viewport()), PauseCard::Choice::Resume);
  EXPECT_FALSE(card.showing());
  f.Run(0.35);
  EXPECT_GT(ticker.gameTicks, game_ticks);
}

TEST_F(PauseCardTest, QuitIsAskedForOnlyByItsButton) {
  card.Open();
  EXPECT_EQ(card.Tap(OnScreen(PauseCard::kQuitAt), f.host->viewport()), PauseCard::Choice::Quit);
  EXPECT_EQ(card.Tap(OnScreen(PauseCard::kQuitAt + glm::vec2(0, -200)), f.host->viewport()), PauseCard::Choice::None);
}

}  // namespace
}  // namespace parklot::app
