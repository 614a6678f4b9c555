/*
 * Drives the income boost offer, its pop-up and its countdown through the real button, panel, HUD
 * and ad manager, with the test moving time by hand. A click leads to a rewarded advert, the test
 * supplies its outcome through the ad layer, and a watched one starts the boost that the button
 * then counts down. Build has to come first, because it fills the pointers used everywhere else,
 * and tuning is changed only after it. Run plays frames, while AdvanceSeconds jumps the clock, so
 * a frame must follow before the timer shows the jump.
 */
#include "economy/income_boost_button.h"
#include "economy/income_boost_panel.h"
#include "platform/fixture.h"
#include "presentation/rewarded_ads_fixture.h"
#include "presentation/ui_controller.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <gtest/gtest.h>

namespace parklot {
namespace {

using testing::HostFixture;
using testing::RewardedAds;

// The HUD's boost button and the boost pop-up, built as an area scene builds them, with the
// ad manager ready to serve.
class BoostScene {
 public:
  // Both events are static members of the button class, so they can be joined before any button
  // exists, and the two counters go on counting when a test calls Build a second time.
  BoostScene() : ads(f) {
    IncomeBoostButton::OnBoostStarted.Join(this, [this] { ++started; });
    IncomeBoostButton::OnBoostEnded.Join(this, [this] { ++ended; });
  }

  // The button decides at creation whether it exists, from the unlocked-slot count.
  void Build(int unlocked_slots) {
    GameManager::SetUnlockedSlotCount(unlocked_slots);
    Scene& s = f.scene();
    // The batch lives until Build returns, so every pointer below is set inside it. A component
    // gets its references only after AddComponent has returned, which is why the wiring and the
    // creation belong in the same batch.
    Scene::BuildBatch batch(s);
    // Fetches the tuning at creation, as in every area scene; tests tune after Build.
    s.CreateObject("RemoteVariables").AddComponent<RemoteVariables>();
    manager = &s.CreateObject("GameManager").AddComponent<GameManager>();
    GameObject& layer = s.CreateObject("HUD");
    layer.AddComponent<HudLayer>();
    hud = &layer.AddComponent<UIController>();

    GameObject& boost = s.CreateObject("IncomeBoostButton", &layer);
    button = &boost.AddComponent<IncomeBoostButton>();
    button->btn = &s.CreateObject("Offer", &boost).AddComponent<Button>();
    button->txtDescription = &s.CreateObject("Description", &button->btn->gameObject()).AddComponent<Label>();
    button->active = &s.CreateObject("Running", &boost);
    button->txtRemaining = &s.CreateObject("Remaining", button->active).AddComponent<Label>();

    GameObject& popup = s.CreateObject("IncomeBoostPanel", &layer);
    // Switched off before the panel component is added, so the pop-up starts closed and only
    // ShowIncomeBoostPanel opens it.
    popup.SetActive(false);
    panel = &popup.AddComponent<IncomeBoostPanel>();
    panel->bg = &s.CreateObject("Background", &popup).AddComponent<Image>();
    // Starts fully transparent, so the 0.3 that a test reads after the opening can only come from
    // the opening itself.
    panel->bg->colour.a = 0;
    GameObject& body = s.CreateObject("Body", &popup);
    panel->panelTransform = &body.AddComponent<UiRect>();
    panel->txtDescription = &s.CreateObject("Description", &body).AddComponent<Label>();
    GameObject& activate = s.CreateObject("Activate", &body);
    panel->btnActivateTransform = &activate.AddComponent<UiRect>();
    panel->btnActivate = &activate.AddComponent<Button>();
    panel->btnLater = &s.CreateObject("Later", &body).AddComponent<Button>();
    // The HUD knows the panel and the panel knows the button. That chain lets a test open the
    // pop-up through the HUD and see the result at the button, both when the pop-up closes and
    // when its advert starts a boost.
    panel->incomeBoostButton = button;
    hud->incomeBoostPanel = panel;
  }

  // Offering and Running each check both objects, so a state with both parts visible, or neither,
  // fails either check instead of passing for one of them.
  bool Offering() const { return button->btn->gameObject().activeSelf() && !button->active->activeSelf(); }
  bool Running() const { return !button->btn->gameObject().activeSelf() && button->active->activeSelf(); }
  float Scale() const { return f.host->time().timeScale; }
  float LaterScale() const { return panel->btnLater->gameObject().localScale().x; }

  // Must stay declared above ads: members are built in declaration order, and ads is constructed
  // from f.
  HostFixture f;
  RewardedAds ads;
  GameManager* manager = nullptr;
  UIController* hud = nullptr;
  IncomeBoostButton* button = nullptr;
  IncomeBoostPanel* panel = nullptr;
  int started = 0;
  int ended = 0;
};

// The scene is a base class, so tests name its members directly and each TEST_F gets a new one.
// Tests that loop over cases needing a clean start use plain TEST and make a BoostScene per case.
class IncomeBoostTest : public ::testing::Test, public BoostScene {};

TEST_F(IncomeBoostTest, TextsFollowTheTuning) {
  struct Case {
    int percent;
    int minutes;
    const char* offer;
    const char* popup;
  };
  const Case cases[] = {
      {100, 30, "100% Income Boost", "Earn 100% MORE money from parking the cars for 30 minutes!"},
      {50, 45, "50% Income Boost", "Earn 50% MORE money from parking the cars for 45 minutes!"},
  };
  // One scene serves both rows, and the pop-up is still open when the second row asks for it. The
  // second row therefore also shows that asking again rewrites texts that were already filled in.
  Build(7);
  for (const auto& c : cases) {
    RemoteVariables::income_booster_percent = c.percent;
    RemoteVariables::income_booster_duration = c.minutes;
    button->Show();
    hud->ShowIncomeBoostPanel();
    EXPECT_EQ(button->txtDescription->text, c.offer);
    EXPECT_EQ(panel->txtDescription->text, c.popup);
  }
}

TEST_F(IncomeBoostTest, ButtonExistsOnlyFromTheTunedSlotCount) {
  // Six slots is one short of the count the other tests build with, where the button is there from
  // the start.
  Build(6);
  f.Run(1);
  EXPECT_FALSE(button->gameObject().activeSelf());

  hud->ShowIncomeBoostPanel();
  f.Run(0.2);
  // Click is called directly, so it works at 0.2 s although the later button has not grown in yet.
  panel->btnLater->Click();
  EXPECT_TRUE(button->gameObject().activeSelf()) << "closing the pop-up brings the button in";
  EXPECT_TRUE(Offering());
}

TEST_F(IncomeBoostTest, ButtonGrowsInOfferingWhenNoBoostRuns) {
  Build(7);
  EXPECT_TRUE(button->gameObject().activeSelf());
  EXPECT_TRUE(Offering());
  EXPECT_EQ(button->gameObject().localScale(), glm::vec3(0));
  f.Run(0.35);
  EXPECT_NEAR(button->gameObject().localScale().x, 1, 1e-5);
  // Three more seconds give a timer time to tick. With no boost running, nothing may be announced
  // as ended.
  f.Run(3);
  EXPECT_EQ(ended, 0);
}

TEST(IncomeBoostTimerTest, ActivationCountsDownFromTheFullDuration) {
  struct Case {
    int minutes;
    const char* at_start;
    const char* after_31_minutes;
  };
  // Only the minutes and seconds of the span show; hours are left out. The second reading
  // comes one timer tick after 31 minutes.
  const Case cases[] = {{30, "30:00", "00:00"}, {90, "30:00", "58:59"}, {61, "01:00", "29:59"}};
  // Traced for 90 minutes: 1 h 30 min shows as 30:00; after 31 minutes 59:00 is left, and one tick
  // later 58:59. For 61 minutes the same steps give 01:00 and 29:59. The 30 minute boost is
  // already over and stops at 00:00 instead of going negative.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minutes);
    BoostScene s;
    s.Build(7);
    RemoteVariables::income_booster_duration = c.minutes;
    s.button->ActivateBooster();
    EXPECT_EQ(s.started, 1);
    EXPECT_TRUE(s.Running());
    s.f.Frame();
    EXPECT_EQ(s.button->txtRemaining->text, c.at_start);
    s.f.clock->AdvanceSeconds(31 * 60);
    s.f.Run(1);
    EXPECT_EQ(s.button->txtRemaining->text, c.after_31_minutes);
  }
}

TEST_F(IncomeBoostTest, TimerTicksEverySecondOfGameTimeAndEndsTheBoostOnce) {
  Build(7);
  button->ActivateBooster();
  f.Frame();
  EXPECT_EQ(button->txtRemaining->text, "30:00");
  f.Run(1.02);
  EXPECT_EQ(button->txtRemaining->text, "29:59");

  f.host->time().SetTimeScale(0);
  f.Run(3);
  EXPECT_EQ(button->txtRemaining->text, "29:59") << "the timer stands still with the game";
  f.host->time().SetTimeScale(1);

  // Together with the runs above, at most about 1,795 of the 1,800 seconds have passed at the
  // first check, so the boost still runs. The further 10 s take it past the end, and the next tick
  // notices.
  f.clock->AdvanceSeconds(1790);
  f.Run(1.1);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(Running());
  f.clock->AdvanceSeconds(10);
  f.Run(1.1);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(Offering());
  f.Run(5);
  EXPECT_EQ(ended, 1) << "the timer stopped with the boost";
}

TEST_F(IncomeBoostTest, BoostKeepsRunningWhileTheGameIsClosed) {
  Build(7);
  button->ActivateBooster();
  // Closing the game is played by destroying the progress store and the HUD, which holds the
  // button and the pop-up. What the next Build knows of the boost must then come from stored
  // progress.
  f.scene().Destroy(manager->gameObject());
  f.scene().Destroy(hud->gameObject());
  f.Frame();

  f.clock->AdvanceSeconds(10 * 60);
  Build(7);
  EXPECT_TRUE(Running()) << "a scene that starts during a boost shows it at once";
  f.Frame();
  EXPECT_EQ(button->txtRemaining->text, "20:00");
  f.scene().Destroy(manager->gameObject());
  f.scene().Destroy(hud->gameObject());
  f.Frame();

  // Now 35 minutes have passed since the activation, 5 more than the boost lasts. It ran out with
  // no button alive to tick, so the new one offers again without raising OnBoostEnded.
  f.clock->AdvanceSeconds(25 * 60);
  Build(7);
  EXPECT_TRUE(Offering());
  f.Run(3);
  EXPECT_EQ(ended, 0) << "a boost that ran out while closed is not announced";
}

TEST_F(IncomeBoostTest, WatchedAdvertAtTheButtonStartsTheBoost) {
  Build(7);
  EXPECT_TRUE(button->btn->Click());
  EXPECT_TRUE(ads.Showing());
  EXPECT_FALSE(button->btn->interactable);
  // The outcome takes effect inside this call: no frame is played between it and the checks below.
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(ads.Events("rw_income_boost_button"), 1);
  EXPECT_TRUE(GameManager::IncomeBoostActive());
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(Running());
  EXPECT_TRUE(button->btn->interactable);
}

TEST_F(IncomeBoostTest, UnwatchedAdvertAtTheButtonStartsNothing) {
  Build(7);
  // The same button is used for both outcomes, so the second round also needs the first to have
  // left it tappable.
  for (auto outcome : {RewardedResult::Skipped, RewardedResult::Failed}) {
    button->btn->Click();
    ads.layer->EndShown(outcome);
    EXPECT_TRUE(button->btn->interactable);
  }
  // With no advert ready the refusal comes within the click, so the button is tappable again
  // without any EndShown.
  ads.layer->SetRewardedReady(false);
  button->btn->Click();
  EXPECT_TRUE(button->btn->interactable);
  EXPECT_FALSE(GameManager::IncomeBoostActive());
  EXPECT_EQ(started, 0);
  EXPECT_EQ(ads.Events("rewarded_watched"), 0);
}

TEST_F(IncomeBoostTest, ShowingAgainKeepsOneClickHandler) {
  Build(7);
  button->Show();
  button->Show();
  button->btn->Click();
  // A second handler would ask again while the advert is up, be told no at once and make
  // the button tappable under the advert.
  EXPECT_TRUE(ads.Showing());
  EXPECT_FALSE(button->btn->interactable);
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(ads.Events("rw_income_boost_button"), 1);
  EXPECT_EQ(started, 1);
}

TEST_F(IncomeBoostTest, ActivatingDuringABoostRestartsTheFullDuration) {
  Build(7);
  button->ActivateBooster();
  // With the run that follows, about ten of the 30 minutes are used up. The reading of 20:00
  // proves that the later 30:00 is a restart and not the first countdown.
  f.clock->AdvanceSeconds(599.5);
  f.Run(1);
  EXPECT_EQ(button->txtRemaining->text, "20:00");
  button->ActivateBooster();
  f.Frame();
  EXPECT_EQ(button->txtRemaining->text, "30:00");
  EXPECT_EQ(started, 2);
}

TEST_F(IncomeBoostTest, PopUpOpensOnRealTimeAndPausesTheGame) {
  Build(7);
  hud->ShowIncomeBoostPanel();
  EXPECT_TRUE(panel->gameObject().activeSelf());
  EXPECT_EQ(panel->panelTransform->gameObject().localScale(), glm::vec3(0));
  EXPECT_EQ(LaterScale(), 0);

  // The runs add up to 0.45, 0.55, 0.85, 3.45, 3.55 and 3.65 s since the opening. Each check sits
  // just beside a step: the pause at 0.5 s, the body fully shown at 0.8 s, and the later button
  // growing between 3.5 and 3.6 s.
  f.Run(0.45);
  EXPECT_EQ(Scale(), 1);
  f.Run(0.1);
  EXPECT_EQ(Scale(), 0) << "paused from 0.5 s on";
  f.Run(0.3);
  EXPECT_NEAR(panel->btnActivateTransform->gameObject().localScale().x, 1, 1e-5) << "fully shown at 0.8 s";
  EXPECT_NEAR(panel->panelTransform->gameObject().localScale().x, 1, 1e-5);
  EXPECT_NEAR(panel->bg->colour.a, 0.3f, 1e-5);

  f.Run(2.6);  // 3.45 s of real time, the game standing still all along
  EXPECT_EQ(LaterScale(), 0) << "the later button cannot be tapped yet";
  f.Run(0.1);
  EXPECT_GT(LaterScale(), 0);
  EXPECT_LT(LaterScale(), 1);
  f.Run(0.1);
  EXPECT_EQ(LaterScale(), 1) << "fully shown at 3.6 s";
  EXPECT_EQ(Scale(), 0);

  panel->btnLater->Click();
  EXPECT_EQ(Scale(), 1);
  EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(IncomeBoostTest, PopUpOpensWhileTheGameAlreadyStandsStill) {
  Build(7);
  // The game stands still before the opening begins, so a single wait on game time would never
  // finish. The test above could miss that for the first 0.5 s, when its game still runs.
  f.host->time().SetTimeScale(0);
  hud->ShowIncomeBoostPanel();
  f.Run(0.85);
  EXPECT_NEAR(panel->panelTransform->gameObject().localScale().x, 1, 1e-5);
  EXPECT_NEAR(panel->btnActivateTransform->gameObject().localScale().x, 1, 1e-5);
  f.Run(2.8);
  EXPECT_EQ(LaterScale(), 1) << "every wait and tween of the opening runs on real time";
}

TEST_F(IncomeBoostTest, ClosedPopUpNeverPausesTheGameLater) {
  Build(7);
  hud->ShowIncomeBoostPanel();
  // Closed before the pause due at 0.5 s. The 4 s that follow go well past that moment, so a pause
  // left pending would show up in the time scale.
  f.Run(0.3);
  panel->btnLater->Click();
  f.Run(4);
  EXPECT_EQ(Scale(), 1);
  EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST(IncomeBoostPopUpTest, AdvertOutcomes) {
  struct Case {
    const char* name;
    bool ready;
    RewardedResult outcome;
    bool open_after;
    float scale_after;
    bool boosted;
  };
  // The game stays paused for as long as the pop-up is open, whether no advert was ready or
  // one was shown and not watched to its end (which sets the time scale to 1 before it
  // answers).
  const Case cases[] = {
      {"no advert ready", false, RewardedResult::Failed, true, 0, false},
      {"shown and skipped", true, RewardedResult::Skipped, true, 0, false},
      {"shown and failed", true, RewardedResult::Failed, true, 0, false},
      {"watched", true, RewardedResult::Finished, false, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoostScene s;
    s.Build(7);
    s.ads.layer->SetRewardedReady(c.ready);
    s.hud->ShowIncomeBoostPanel();
    // Past 3.6 s, so the opening is complete and the game is paused before the advert is asked
    // for.
    s.f.Run(4);
    ASSERT_EQ(s.Scale(), 0);

    EXPECT_TRUE(s.panel->btnActivate->Click());
    // Only a shown advert locks both buttons and waits for an outcome. Without one the answer has
    // already come within the click, and the checks below hold at once.
    if (c.ready) {
      EXPECT_FALSE(s.panel->btnActivate->interactable);
      EXPECT_FALSE(s.panel->btnLater->interactable);
      s.f.Run(1);
      s.ads.layer->EndShown(c.outcome);
    }
    EXPECT_EQ(s.panel->gameObject().activeSelf(), c.open_after);
    EXPECT_EQ(s.Scale(), c.scale_after);
    EXPECT_EQ(GameManager::IncomeBoostActive(), c.boosted);
    EXPECT_EQ(s.ads.Events("rw_income_boost_panel"), c.boosted ? 1 : 0);
    EXPECT_TRUE(s.panel->btnActivate->interactable);
    EXPECT_TRUE(s.panel->btnLater->interactable);
    EXPECT_EQ(s.Running(), c.boosted);
    EXPECT_EQ(s.started, c.boosted ? 1 : 0);
  }
}

}  // namespace
}  // namespace parklot
