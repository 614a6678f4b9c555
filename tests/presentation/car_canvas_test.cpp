/*
 * Drives one car's overlay through its setters, its VIP offer and its timed animations. The demand
 * setters show an element and return the amount it adds to the price, with 0 when the demand is
 * absent. The VIP button opens a rewarded advert, and the claim runs only after the advert
 * finishes. Bars and punches advance with the frames the host fixture runs, so these tests step
 * time and then look at scale, fill and colour. Starting or resetting an animation must also deal
 * with one still under way.
 */
#include "platform/fixture.h"
#include "presentation/car_canvas.h"
#include "rewarded_ads_fixture.h"
#include "state/game_manager.h"
#include "state/remote_variables.h"

#include <gtest/gtest.h>

#include <functional>

namespace parklot {
namespace {

using testing::HostFixture;
using testing::RewardedAds;

const glm::vec4 kGreen{0, 1, 0, 1};
const glm::vec4 kRed{1, 0, 0, 1};

// One car's overlay as a template lays it out: every element hidden until a setter shows it.
class CarCanvasTest : public ::testing::Test {
 protected:
  CarCanvasTest() {
    Scene& s = f.scene();
    Scene::BuildBatch batch(s);
    s.CreateObject("RemoteVariables").AddComponent<RemoteVariables>();
    manager = &s.CreateObject("GameManager").AddComponent<GameManager>();
    GameObject& root = s.CreateObject("CarCanvas");
    root.AddComponent<WorldCanvas>();
    canvas = &root.AddComponent<CarCanvas>();
    // A null parent places the element directly under the canvas root; the boost icon is the one
    // that passes a parent.
    auto element = [&](const char* name, GameObject* parent) -> GameObject& {
      GameObject& o = s.CreateObject(name, parent ? parent : &root);
      o.SetActive(false);
      return o;
    };
    canvas->progressUI = &element("Progress", nullptr);
    // The bar itself stays active under its hidden parent, so showing the parent is enough to
    // reveal it.
    canvas->progressBar = &s.CreateObject("Bar", canvas->progressUI).AddComponent<Image>();
    canvas->progressBar->fillMethod = FillMethod::Horizontal;
    canvas->orderUI = &element("Order", nullptr);
    canvas->txtOrder = &s.CreateObject("Text", canvas->orderUI).AddComponent<Label>();
    canvas->disabledUI = &element("Disabled", nullptr);
    canvas->electricUI = &element("Electric", nullptr);
    canvas->gasUI = &element("Gas", nullptr);
    canvas->priceUI = &element("Price", nullptr);
    canvas->txtPrice = &s.CreateObject("Text", canvas->priceUI).AddComponent<Label>();
    canvas->boostedIcon = &element("Boosted", canvas->priceUI);
    canvas->vipUI = &element("Vip", nullptr);
    canvas->vipButton = &s.CreateObject("Claim", canvas->vipUI).AddComponent<Button>();
  }

  // The button's object is also the target of the punch tween, so tests can find or kill the loop
  // through it.
  GameObject& Badge() { return canvas->vipButton->gameObject(); }

  HostFixture f;
  GameManager* manager = nullptr;
  CarCanvas* canvas = nullptr;
};

TEST_F(CarCanvasTest, OrderTextAndIncrement) {
  // Rows count from 0 and are shown from 1, and -1 means no row. A side adds 15 and a row adds 20,
  // so LEFT with row 2 reads "LEFT ROW 3" and gives 35. A row alone keeps the leading space.
  struct Case {
    bool show;
    Side side;
    int row;
    const char* text;
    int increment;
  };
  const Case cases[] = {
      {true, Side::none, 2, " ROW 3", 20},  {true, Side::LEFT, -1, "LEFT", 15},
      {true, Side::RIGHT, 0, "RIGHT ROW 1", 35}, {true, Side::LEFT, 2, "LEFT ROW 3", 35},
      {true, Side::RIGHT, -1, "RIGHT", 15},  {true, Side::none, -1, "", 0},
  };
  for (const auto& c : cases) {
    canvas->ResetUI();
    EXPECT_EQ(canvas->SetOrder(c.show, c.side, c.row), c.increment) << c.text;
    EXPECT_EQ(canvas->txtOrder->text, c.text);
    // Shown even in the last case, where neither a side nor a row leaves the text empty.
    EXPECT_TRUE(canvas->orderUI->activeSelf());
  }

  // A demand that is not shown must return 0 before touching the label, whatever side and row are
  // passed.
  canvas->ResetUI();
  canvas->txtOrder->text = "kept";
  EXPECT_EQ(canvas->SetOrder(false, Side::LEFT, 2), 0);
  EXPECT_EQ(canvas->txtOrder->text, "kept");
  EXPECT_FALSE(canvas->orderUI->activeSelf());
}

TEST_F(CarCanvasTest, DemandIconsAndIncrements) {
  struct Case {
    std::function<int(CarCanvas&, bool)> setter;
    GameObject* icon;
    int increment;
  };
  const Case cases[] = {
      {&CarCanvas::SetDisabled, canvas->disabledUI, 10},
      {&CarCanvas::SetElectric, canvas->electricUI, 35},
      {&CarCanvas::SetGas, canvas->gasUI, 55},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.setter(*canvas, true), c.increment);
    EXPECT_TRUE(c.icon->activeSelf());
    // Passing false after true has to hide the icon again, not merely return 0.
    EXPECT_EQ(c.setter(*canvas, false), 0);
    EXPECT_FALSE(c.icon->activeSelf());
  }
}

TEST_F(CarCanvasTest, VipOfferPaysTheTunedExtraAndEnlargesThePrice) {
  EXPECT_EQ(canvas->SetVip(false, [] {}), 0);
  EXPECT_EQ(canvas->priceUI->localScale(), glm::vec3(1));
  EXPECT_FALSE(canvas->vipUI->activeSelf());
  EXPECT_FALSE(f.host->tweens().IsTweening(&Badge()));

  EXPECT_EQ(canvas->SetVip(true, [] {}), 200);
  EXPECT_EQ(canvas->priceUI->localScale(), glm::vec3(1.4f));
  EXPECT_TRUE(canvas->vipUI->activeSelf());
  // The extra is read at the time of each call, so a changed value counts from the next offer on.
  RemoteVariables::vip_additional_price = 350;
  EXPECT_EQ(canvas->SetVip(true, [] {}), 350);

  canvas->ResetVip();
  EXPECT_FALSE(canvas->vipUI->activeSelf());
  EXPECT_EQ(canvas->priceUI->localScale(), glm::vec3(1.4f)) << "kept until the next ResetUI";
  canvas->ResetUI();
  EXPECT_EQ(canvas->priceUI->localScale(), glm::vec3(1));
}

TEST_F(CarCanvasTest, SecondVipOfferRunsOnePunchLoopAndTheLatestClaim) {
  RewardedAds ads(f);
  int first = 0, second = 0;
  canvas->SetVip(true, [&] { ++first; });
  // Lets the first loop get going, so the second offer arrives while the badge is already being
  // animated.
  f.Run(0.35);
  canvas->SetVip(true, [&] { ++second; });
  for (int i = 0; i < 200; ++i) {
    f.Frame();
    // One punch of 0.1 around scale 1; two stacked loops would swing wider and drift.
    ASSERT_NEAR(Badge().localScale().x, 1.0f, 0.1f + 1e-4f) << "frame " << i;
  }
  // Kill returns how many tweens it ended, so a leftover loop from the first offer would make this
  // 2.
  EXPECT_EQ(f.host->tweens().Kill(&Badge()), 1) << "one endless punch loop on the button";

  canvas->vipButton->Click();
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(CarCanvasTest, WatchedVipAdvertLogsBeforeTheClaim) {
  RewardedAds ads(f);
  // No event count can be -1, so a claim that never ran is told apart from one that ran before the
  // event was logged.
  int logged_at_claim = -1;
  canvas->SetVip(true, [&] { logged_at_claim = ads.Events("rw_vip_car"); });
  EXPECT_TRUE(canvas->vipButton->Click());
  EXPECT_TRUE(ads.Showing());
  EXPECT_FALSE(canvas->vipButton->interactable) << "one claim at a time";
  EXPECT_FALSE(canvas->vipButton->Click());
  // The button takes clicks again only once the advert has ended.
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(logged_at_claim, 1);
  EXPECT_TRUE(canvas->vipButton->interactable);
}

TEST_F(CarCanvasTest, UnwatchedVipAdvertGrantsAndLogsNothing) {
  RewardedAds ads(f);
  for (auto outcome : {RewardedResult::Skipped, RewardedResult::Failed}) {
    int claims = 0;
    canvas->SetVip(true, [&] { ++claims; });
    canvas->vipButton->Click();
    ads.layer->EndShown(outcome);
    EXPECT_EQ(claims, 0);
    EXPECT_TRUE(canvas->vipButton->interactable) << "the player may try again";
  }
  // With no advert to show, no end will be reported, so the click itself must leave the button
  // usable.
  ads.layer->SetRewardedReady(false);
  int claims = 0;
  canvas->SetVip(true, [&] { ++claims; });
  canvas->vipButton->Click();
  EXPECT_EQ(claims, 0);
  EXPECT_TRUE(canvas->vipButton->interactable) << "no advert ready: usable again at once";
  // These totals cover the skipped, the failed and the unavailable attempt together.
  EXPECT_EQ(ads.Events("rw_vip_car"), 0);
  EXPECT_EQ(ads.Events("rewarded_watched"), 0);
}

TEST_F(CarCanvasTest, AdvertAnsweredAfterTheCarIsGoneIsIgnored) {
  RewardedAds ads(f);
  int claims = 0;
  canvas->SetVip(true, [&] { ++claims; });
  canvas->vipButton->Click();
  // The car goes while its advert is still open, so the answer arrives for a canvas that no longer
  // exists and must not reach it. The canvas pointer may not be used after this either.
  f.scene().Destroy(canvas->gameObject());
  f.Frame();
  ads.layer->EndShown(RewardedResult::Finished);
  EXPECT_EQ(claims, 0);
  EXPECT_EQ(ads.Events("rw_vip_car"), 0);
}

TEST_F(CarCanvasTest, PriceRoundsHalvesToEvenAndShowsTheBoostAtTheCall) {
  struct Case {
    float price;
    const char* text;
  };
  // 58.5 and 59.5 lie halfway and go to their even neighbours, 58 and 60; rounding halves up would
  // give 59 for the first.
  for (const auto& c : {Case{58.5f, "58"}, Case{59.5f, "60"}, Case{120, "120"}, Case{0.4f, "0"}}) {
    canvas->SetPrice(c.price);
    EXPECT_EQ(canvas->txtPrice->text, c.text);
    EXPECT_TRUE(canvas->priceUI->activeSelf());
    EXPECT_FALSE(canvas->boostedIcon->activeSelf());
  }
  manager->ActivateIncomeBoost();
  canvas->SetPrice(100);
  EXPECT_TRUE(canvas->boostedIcon->activeSelf());
  // Far enough ahead for the boost to have run out, yet the icon keeps the state from the last
  // SetPrice until the next call.
  f.clock->AdvanceSeconds(31 * 60);
  f.Frame();
  EXPECT_TRUE(canvas->boostedIcon->activeSelf()) << "not refreshed on its own";
  canvas->SetPrice(100);
  EXPECT_FALSE(canvas->boostedIcon->activeSelf());
}

TEST_F(CarCanvasTest, WaitingBarFillsTurnsRedAndCallsBackOnce) {
  int done = 0;
  canvas->ShowWaitingProgress(2, [&] { ++done; });
  EXPECT_TRUE(canvas->progressUI->activeSelf());
  EXPECT_EQ(canvas->progressBar->fillAmount, 0);
  EXPECT_EQ(canvas->progressBar->colour, kGreen);
  f.Run(1);
  // After one of two seconds the bar is half full and its colour halfway from green to red, about
  // (0.5, 0.5, 0). The tolerance leaves room for the length of a frame.
  EXPECT_NEAR(canvas->progressBar->fillAmount, 0.5f, 0.02f);
  EXPECT_NEAR(canvas->progressBar->colour.r, 0.5f, 0.02f);
  EXPECT_NEAR(canvas->progressBar->colour.g, 0.5f, 0.02f);
  // Runs to 2.05 seconds in total, just past the end, so the last step has happened; fill and
  // colour must then land exactly on their final values.
  f.Run(1.05);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(canvas->progressBar->fillAmount, 1);
  EXPECT_EQ(canvas->progressBar->colour, kRed);
  f.Run(3);
  EXPECT_EQ(done, 1);
}

TEST_F(CarCanvasTest, CancelledBarNeverCallsBack) {
  struct Case {
    const char* name;
    std::function<void(CarCanvas&)> reset;
  };
  // Either reset has to stop a running bar, although ResetVip by its name concerns only the offer.
  for (const auto& c : {Case{"ResetUI", &CarCanvas::ResetUI}, Case{"ResetVip", &CarCanvas::ResetVip}}) {
    SCOPED_TRACE(c.name);
    int waited = 0;
    canvas->ShowWaitingProgress(2, [&] { ++waited; });
    f.Run(1);
    c.reset(*canvas);
    EXPECT_FALSE(canvas->progressUI->activeSelf());
    // Goes well past the two seconds at which the cancelled bar would have called back.
    f.Run(3);
    EXPECT_EQ(waited, 0);

    int parked = 0;
    canvas->ShowParkedProgress(1, [&] { ++parked; });
    // The cancelled bar stopped half full and partly red, so a new one must set both values
    // itself.
    EXPECT_EQ(canvas->progressBar->fillAmount, 0) << "starts empty";
    EXPECT_EQ(canvas->progressBar->colour, kGreen) << "starts green";
    f.Run(0.5);
    EXPECT_EQ(canvas->progressBar->colour, kGreen) << "the parking bar stays green";
    f.Run(0.55);
    EXPECT_EQ(parked, 1);
    EXPECT_EQ(waited, 0);
    canvas->ResetUI();
  }
}

TEST_F(CarCanvasTest, BarStartedOverARunningOneReplacesIt) {
  int waited = 0, parked = 0;
  canvas->ShowWaitingProgress(1, [&] { ++waited; });
  f.Run(0.5);
  canvas->ShowParkedProgress(2, [&] { ++parked; });
  f.Run(1);
  // By now 1.5 seconds have passed since the one-second waiting bar began, so it would have called
  // back had it survived. The parking bar is halfway through its own two seconds.
  EXPECT_EQ(waited, 0);
  EXPECT_EQ(canvas->progressBar->colour, kGreen);
  EXPECT_NEAR(canvas->progressBar->fillAmount, 0.5f, 0.02f);
  f.Run(1.05);
  EXPECT_EQ(parked, 1);
}

TEST_F(CarCanvasTest, DemandPunchesReturnToRestAndNeverDrift) {
  struct Case {
    std::function<void(CarCanvas&)> animate;
    GameObject* element;
  };
  const Case cases[] = {
      {&CarCanvas::AnimateOrder, canvas->orderUI},
      {&CarCanvas::AnimateDisabled, canvas->disabledUI},
      {&CarCanvas::AnimateElectric, canvas->electricUI},
      {&CarCanvas::AnimateGas, canvas->gasUI},
  };
  for (const auto& c : cases) {
    GameObject& element = *c.element;
    // A resting scale other than 1 shows whether the punch is relative: 0.2 of 2 is 0.4, so the
    // peak may reach 2.4.
    element.SetLocalScale(glm::vec3(2));
    c.animate(*canvas);
    f.Run(0.1);
    const float swollen = element.localScale().x;
    EXPECT_GT(swollen, 2.0f);
    EXPECT_LE(swollen, 2.0f * 1.2f + 1e-4f) << "a punch of 0.2 of the element's scale";
    // Punched again mid-punch, as quick wrong taps do.
    c.animate(*canvas);
    // Each repeat begins while the element is still swollen. Taking that size as the resting one
    // would leave it larger after each tap, so the last check asks for exactly 2.
    f.Run(0.1);
    c.animate(*canvas);
    f.Run(0.35);
    EXPECT_EQ(element.localScale(), glm::vec3(2));
  }
}

}  // namespace
}  // namespace parklot
