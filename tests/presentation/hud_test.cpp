/*
 * Follows a payment from the car to the money counter and checks the rest of the HUD around it:
 * level texts, banner, screen transitions and canvas projection. The generator sets down a
 * pick-up, the HUD takes it over after half a second, flies an image to the money icon for about a
 * second, and only then does the game manager get the money. Tests step through this with Run and
 * look at the state just before and just after each moment. The HudTest fixture rebuilds the scene
 * on each load, while money, level and experience carry over.
 */
#include "platform/fixture.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/services/recording_haptics.h"
#include "platform/ui.h"
#include "presentation/money_generator.h"
#include "presentation/ui_controller.h"
#include "state/game_manager.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace parklot {
namespace {

using testing::HostFixture;

// One area scene with the HUD, the progress store, the money generator and a camera. Each
// load of build index 1 builds it afresh, as an area change does.
class HudTest : public ::testing::Test {
 protected:
  static constexpr glm::vec3 kCounter{400, 900, 0};

  HudTest() {
    f.host->Provide<HapticsService>(haptics);
    // Build runs again on each load and points hud, manager and generator at the new objects. A
    // pointer copied out of them before a load must not be used after it.
    f.host->RegisterScene(1, [this](Scene& s) { Build(s); });
  }

  void Build(Scene& s) {
    GameObject& camera = s.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    auto& lens = camera.AddComponent<Camera>();
    // With the 540 x 960 window the view reaches 5 units up and 5 * 540 / 960 = 2.8125 units
    // sideways. The canvas positions expected below are derived from these two numbers.
    lens.orthographic = true;
    lens.orthographicSize = 5;

    GameObject& layer = s.CreateObject("HUD");
    layer.AddComponent<HudLayer>();
    hud = &layer.AddComponent<UIController>();
    hud->txtMoney = &s.CreateObject("Money", &layer).AddComponent<Label>();
    hud->txtCurrentLevel = &s.CreateObject("Current", &layer).AddComponent<Label>();
    hud->txtNextLevel = &s.CreateObject("Next", &layer).AddComponent<Label>();
    hud->levelProgress = &s.CreateObject("LevelBar", &layer).AddComponent<Image>();
    hud->levelProgress->fillMethod = FillMethod::Horizontal;
    GameObject& icon = s.CreateObject("MoneyIcon", &layer);
    icon.SetLocalPosition(kCounter);
    hud->moneyImg = &icon.AddComponent<Image>();
    hud->moneyImg->sprite = "money";
    hud->target = &icon;
    // A child of the icon, so that a test can check that the flying coin gets the sign as well as
    // the sprite.
    GameObject& sign = s.CreateObject("Sign", &icon);
    sign.AddComponent<UiRect>();
    sign.AddComponent<Label>().text = "$";
    GameObject& cover = s.CreateObject("Transition", &layer);
    hud->transition = &cover.AddComponent<OpacityGroup>();
    hud->transition->alpha = 0;

    manager = &s.CreateObject("GameManager").AddComponent<GameManager>();
    generator = &s.CreateObject("MoneyGenerator").AddComponent<MoneyGenerator>();
    generator->SingleMoney = {"SingleMoney",
                              [](GameObject& root) { root.AddComponent<SpriteRenderer>().sprite = "cash"; }};
  }

  void Load() {
    f.host->LoadSceneNow(1);
    // Lets the new scene have its first frame before a test looks at it. A test that needs the
    // state straight after loading calls LoadSceneNow itself.
    f.Frame();
  }

  std::vector<GameObject*> Objects(std::string_view name) {
    std::vector<GameObject*> out;
    // Two searches are needed because the pick-up in the world is drawn by a SpriteRenderer and
    // the flying coin by an Image. An object with both would be listed twice.
    for (auto* image : f.scene().FindAll<Image>()) {
      if (image->gameObject().name() == name) out.push_back(&image->gameObject());
    }
    for (auto* sprite : f.scene().FindAll<SpriteRenderer>()) {
      if (sprite->gameObject().name() == name) out.push_back(&sprite->gameObject());
    }
    return out;
  }

  HostFixture f;
  std::shared_ptr<RecordingHaptics> haptics = std::make_shared<RecordingHaptics>();
  UIController* hud = nullptr;
  GameManager* manager = nullptr;
  MoneyGenerator* generator = nullptr;
};

TEST_F(HudTest, MoneyCounterRoundsHalvesToEven) {
  Load();
  struct Case {
    float money;
    const char* shown;
  };
  // The halves 12.5 and 13.5 go to 12 and 14, the even neighbours. 1234567 is below 2^24, so a
  // float holds it exactly and any wrong digit would come from the formatting.
  const Case cases[] = {{12.5f, "12"}, {13.5f, "14"}, {0, "0"}, {1234567, "1234567"}, {99.51f, "100"}};
  for (const auto& c : cases) {
    manager->SetMoney(c.money);
    EXPECT_EQ(hud->txtMoney->text, c.shown) << c.money;
  }
}

TEST_F(HudTest, CounterShowsStoredMoneyAtStart) {
  // Has to be stored before the load, since the counter is filled from it as the scene starts. The
  // half in 250.5 goes down to the even 250.
  f.host->preferences().SetFloat("Money", 250.5f);
  Load();
  EXPECT_EQ(hud->txtMoney->text, "250");
}

TEST_F(HudTest, LevelTextsFollowTheLevelAndTheBarFollowsExperience) {
  Load();
  EXPECT_EQ(hud->txtCurrentLevel->text, "1");
  EXPECT_EQ(hud->txtNextLevel->text, "2");
  EXPECT_EQ(hud->levelProgress->fillAmount, 0);

  manager->AddExperience(5);  // requirement 20 at level 0
  EXPECT_FLOAT_EQ(hud->levelProgress->fillAmount, 0.25f);
  // Experience is now 30 against a requirement of 20, a ratio of 1.5, which the bar cuts to 1.
  manager->AddExperience(25);
  EXPECT_EQ(hud->levelProgress->fillAmount, 1) << "the bar never shows more than full";

  // A level-adding purchase: texts and bar agree on the new level at once.
  GameManager::SetLevel(1);
  EXPECT_EQ(hud->txtCurrentLevel->text, "2");
  EXPECT_EQ(hud->txtNextLevel->text, "3");
  // Levels count from 0 and the texts show one more, so level 1 reads as 2 with 3 next. The 30
  // experience points are kept and measured against the new requirement of 140, about 0.21.
  EXPECT_FLOAT_EQ(hud->levelProgress->fillAmount, 30.0f / 140.0f);

  // The second load makes a new HUD, which must show the same level and fill without any change
  // event to prompt it.
  Load();
  EXPECT_EQ(hud->txtCurrentLevel->text, "2");
  EXPECT_EQ(hud->txtNextLevel->text, "3");
  EXPECT_FLOAT_EQ(hud->levelProgress->fillAmount, 30.0f / 140.0f);
}

TEST_F(HudTest, ARisingLevelShowsItsBannerForAMomentAndAFallShowsNone) {
  Load();
  GameObject& banner = f.scene().CreateObject("Level up", &hud->gameObject());
  banner.AddComponent<UiRect>();
  hud->txtLevelUp = &banner.AddComponent<Label>();
  // Hidden before the rise, so an active banner below can only have been switched on by the level
  // change.
  banner.SetActive(false);
  hud->levelUpBanner = &banner;

  GameManager::SetLevel(2);
  EXPECT_TRUE(banner.activeSelf());
  EXPECT_EQ(hud->txtLevelUp->text, "LEVEL 3");
  f.host->time().SetTimeScale(0);  // a pop-up that pauses the game does not hold it up
  f.Run(0.3);
  EXPECT_NEAR(banner.localScale().x, 1, 0.01) << "popped in";
  // Together with the 0.3 s above this goes past the banner's whole time, though the time scale is
  // still 0: both the pop and the hiding run on unscaled time.
  f.Run(UIController::kBannerSeconds);
  EXPECT_FALSE(banner.activeSelf()) << "gone after its moment";
  f.host->time().SetTimeScale(1);

  // Setting the level it already has is not a rise, so it must not bring the banner back either.
  // The fall to level 1 still updates the text.
  GameManager::SetLevel(2);
  GameManager::SetLevel(1);
  EXPECT_FALSE(banner.activeSelf()) << "only a rise is a moment";
  EXPECT_EQ(hud->txtCurrentLevel->text, "2");
}

TEST_F(HudTest, PaymentIsCreditedWhenItsFlightArrives) {
  Load();
  generator->GenerateMoney({1, 0, 10}, 40);
  auto pick_ups = Objects("SingleMoney");
  ASSERT_EQ(pick_ups.size(), 1u);
  EXPECT_EQ(pick_ups[0]->position(), glm::vec3(1, 0, 10));

  // The checks bracket each step, counted from the payment: at 0.45 s the pick-up still waits, at
  // 0.55 s the image has replaced it, at 1.45 s it is still flying and at 1.55 s it has landed.
  f.Run(0.45);
  EXPECT_TRUE(pick_ups[0]->activeSelf());
  EXPECT_TRUE(Objects("MoneyImage").empty());
  f.Run(0.1);
  EXPECT_FALSE(pick_ups[0]->activeSelf()) << "the HUD takes the pick-up over after 0.5 s";
  auto images = Objects("MoneyImage");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->parent(), &hud->gameObject());
  EXPECT_EQ(images[0]->GetComponent<Image>()->sprite, "money");

  EXPECT_EQ(images[0]->children().size(), 1u) << "the coin carries the icon's sign";

  f.Run(0.9);
  EXPECT_EQ(manager->Money(), 0) << "nothing is credited while the image flies";
  f.Run(0.1);
  EXPECT_EQ(manager->Money(), 40);
  EXPECT_NE(hud->txtMoney->text, "40") << "the counter ticks up to the new money";
  EXPECT_NE(hud->target->localScale(), glm::vec3(1)) << "the icon punches as the coin lands";
  // The coin stays at the icon, shrunk to 0.8, for a short while after landing, which is why its
  // object can still be read here.
  EXPECT_NEAR(images[0]->localPosition().x, kCounter.x, 1e-3);
  EXPECT_NEAR(images[0]->localPosition().y, kCounter.y, 1e-3);
  EXPECT_NEAR(images[0]->localScale().x, 0.8f, 1e-5);
  EXPECT_TRUE(haptics->played.empty());

  // The haptic comes later than the credit: none had played at 1.55 s, and by 1.80 s exactly one
  // has.
  f.Run(0.25);
  EXPECT_EQ(haptics->played, std::vector<HapticPattern>{HapticPattern::SoftImpact});
  f.Run(UIController::kCountSeconds);
  EXPECT_EQ(hud->txtMoney->text, "40");
  EXPECT_EQ(hud->target->localScale(), glm::vec3(1));
  EXPECT_TRUE(Objects("MoneyImage").empty());
  EXPECT_TRUE(Objects("SingleMoney").empty());
  EXPECT_EQ(manager->Money(), 40);
}

TEST_F(HudTest, PaymentsStillOnTheirWayWhenTheAreaEndsAreNotLost) {
  Load();
  // When the area ends, the 40 is 1.0 s old and flying, and the 25 is 0.2 s old and not yet handed
  // over. Both stages must pay out as the scene goes, giving 65.
  generator->GenerateMoney({1, 0, 10}, 40);
  f.Run(0.8);  // handed over, its image in the air
  generator->GenerateMoney({2, 0, 10}, 25);
  f.Run(0.2);  // still waiting at its pick-up
  EXPECT_EQ(manager->Money(), 0);
  Load();  // the next area's scene replaces this one
  // This reads the new scene's manager, so the money must have got past the old scene and not just
  // into its manager.
  EXPECT_EQ(manager->Money(), 65);
  f.Run(2.0);
  EXPECT_EQ(manager->Money(), 65) << "credited once";

  // The reverse case: this payment lands at about 1.5 s, so the load that follows must find
  // nothing left to pay.
  generator->GenerateMoney({1, 0, 10}, 10);
  f.Run(2.0);
  Load();
  EXPECT_EQ(manager->Money(), 75) << "a payment that landed is not credited again";
}

TEST_F(HudTest, FlightStartsWhereThePickUpIsOnTheCanvas) {
  Load();
  const glm::vec3 car{1.40625f, 2.5f, 10};  // half way to the right and top edges
  generator->GenerateMoney(car, 5);
  f.Run(0.5);
  auto images = Objects("MoneyImage");
  ASSERT_EQ(images.size(), 1u);
  // The image has just started its eased flight, so it is still close to where it began.
  EXPECT_NEAR(images[0]->localPosition().x, 270, 2);
  EXPECT_NEAR(images[0]->localPosition().y, 480, 2);
  EXPECT_EQ(images[0]->localPosition().z, 0);
}

TEST_F(HudTest, TwoPaymentsATenthApartCreditTwice) {
  Load();
  generator->GenerateMoney({0, 0, 10}, 30);
  // The second payment runs 0.1 s behind the first. Both are in flight at 0.7 s, only the first
  // has landed at 1.55 s, and the second follows at about 1.6 s, so the total goes from 30 to
  // 42.5.
  f.Run(0.1);
  generator->GenerateMoney({0, 0, 10}, 12.5f);
  f.Run(0.6);
  EXPECT_EQ(Objects("MoneyImage").size(), 2u);
  f.Run(0.85);
  EXPECT_EQ(manager->Money(), 30);
  f.Run(0.1);
  EXPECT_EQ(manager->Money(), 42.5f);
  f.Run(0.5);
  EXPECT_EQ(haptics->played.size(), 2u);
  EXPECT_TRUE(Objects("MoneyImage").empty());
  EXPECT_TRUE(Objects("SingleMoney").empty());
}

TEST_F(HudTest, NothingFliesOrIsCreditedWhileTheGameStandsStill) {
  Load();
  generator->GenerateMoney({0, 0, 10}, 25);
  f.Run(0.3);
  f.host->time().SetTimeScale(0);
  // Far longer than the whole journey, so a timer on unscaled time would have paid out by now. In
  // game time the payment is still only 0.3 s old, and 0.25 s more brings it past the hand-over.
  f.Run(5);
  EXPECT_EQ(manager->Money(), 0);
  EXPECT_TRUE(Objects("MoneyImage").empty());
  f.host->time().SetTimeScale(1);
  f.Run(0.25);
  EXPECT_EQ(Objects("MoneyImage").size(), 1u);
  f.host->time().SetTimeScale(0);
  f.Run(5);
  EXPECT_EQ(manager->Money(), 0) << "a flight in the air stands still too";
  f.host->time().SetTimeScale(1);
  f.Run(1.1);
  EXPECT_EQ(manager->Money(), 25);
}

TEST_F(HudTest, PickUpWithoutAHudIsStillCredited) {
  Load();
  f.scene().Destroy(hud->gameObject());
  // The frame lets the removal finish. The check on the instance makes sure the generator really
  // finds no HUD, without which the rest would test the ordinary path.
  f.Frame();
  ASSERT_EQ(UIController::instance, nullptr);
  log::TakeLines();
  generator->GenerateMoney({0, 0, 10}, 8);
  f.Run(0.6);
  // Credited at the hand-over, after about 0.5 s, since there is no flight to wait for. The
  // pick-up must be cleared away here too.
  EXPECT_EQ(manager->Money(), 8);
  EXPECT_TRUE(Objects("SingleMoney").empty());
  const auto lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
}

TEST_F(HudTest, TransitionInCoversAtTwoThirdsAndCallsBackAtTheEnd) {
  Load();
  int called = 0;
  // Cover and callback have separate ends: the cover is full after about two thirds of the given
  // second, while the callback waits for the whole of it. The last wait shows that it is not
  // called twice.
  hud->TransitionIn(1, [&] { ++called; });
  f.Run(0.65);
  EXPECT_LT(hud->transition->alpha, 1);
  EXPECT_GT(hud->transition->alpha, 0.9f);
  f.Run(0.05);
  EXPECT_EQ(hud->transition->alpha, 1) << "covered from about 0.67 s on";
  f.Run(0.25);
  EXPECT_EQ(called, 0);
  f.Run(0.1);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(hud->transition->alpha, 1);
  f.Run(1);
  EXPECT_EQ(called, 1);
}

TEST_F(HudTest, TransitionOutUncoversAndCallsBack) {
  Load();
  int called = 0;
  hud->TransitionOut(0.5f, [&] { ++called; });
  EXPECT_EQ(hud->transition->alpha, 1);
  f.Run(0.25);
  // Half way through, an in-sine ease has covered 1 - cos(45°), about 0.29 of the change, so alpha
  // is still about 0.71. A linear fade would be at 0.5.
  EXPECT_GT(hud->transition->alpha, 0.5f) << "in-sine clears slowly first";
  f.Run(0.3);
  EXPECT_EQ(hud->transition->alpha, 0);
  EXPECT_EQ(called, 1);
}

TEST_F(HudTest, OnlyAnAreaChangeStartsCovered) {
  // The flag is static and so outlives a HUD. If it were already set, the first load below would
  // count as an area change and start covered.
  ASSERT_FALSE(UIController::sessionStarted);
  f.host->LoadSceneNow(1);
  EXPECT_TRUE(UIController::sessionStarted);
  EXPECT_EQ(hud->transition->alpha, 0) << "the first scene of a run shows no fade";

  f.host->LoadSceneNow(1);
  EXPECT_EQ(hud->transition->alpha, 1);
  f.Run(0.15);
  EXPECT_GT(hud->transition->alpha, 0);
  f.Run(0.2);
  EXPECT_EQ(hud->transition->alpha, 0);
}

TEST(WorldToCanvasTest, ProjectsThroughTheCameraOntoTheLayer) {
  HostFixture f;
  GameObject& eye = f.scene().CreateObject("camera");
  auto& camera = eye.AddComponent<Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 5;  // half height 5; half width 5 * 540 / 960
  struct Case {
    glm::vec3 world;
    glm::vec2 pivot;
    glm::vec2 expected;
  };
  // The pivot moves the origin on a canvas of 1080 x 1920. Pivot (0, 0) adds half the size, so
  // (270, 480) becomes (810, 1440). Pivot (1, 0.25) adds (0.5 - 1) * 1080 = -540 and (0.5 - 0.25)
  // * 1920 = 480.
  const Case cases[] = {
      {{0, 0, 10}, {0.5f, 0.5f}, {0, 0}},
      {{1.40625f, 2.5f, 10}, {0.5f, 0.5f}, {270, 480}},
      {{1.40625f, 2.5f, 80}, {0.5f, 0.5f}, {270, 480}},  // depth is ignored
      {{-2.8125f, -5, 10}, {0.5f, 0.5f}, {-540, -960}},
      {{1.40625f, 2.5f, 10}, {0, 0}, {810, 1440}},
      {{0, 0, 10}, {1, 0.25f}, {-540, 480}},
  };
  for (const auto& c : cases) {
    HudLayer layer;
    layer.pivot = c.pivot;
    const glm::vec2 got = UIController::WorldToCanvasPosition(layer, camera, c.world);
    EXPECT_NEAR(got.x, c.expected.x, 1e-2) << c.world.x << "," << c.world.y;
    EXPECT_NEAR(got.y, c.expected.y, 1e-2) << c.world.x << "," << c.world.y;
  }
}

// The HUD is letterboxed in any window that is not 9:16: a point placed from the world must
// land on the pixel where the renderer draws that world point.
TEST(WorldToCanvasTest, LandsOnTheRenderersPixelInEveryWindow) {
  HostFixture f;
  GameObject& eye = f.scene().CreateObject("camera");
  eye.SetPosition({0, 37, -12});
  // A tilted perspective camera gives the points different depths, so leaving out the divide by w
  // or using the wrong aspect ratio would show, which a straight orthographic view could hide.
  eye.SetRotation(glm::angleAxis(glm::radians(58.0f), glm::vec3(1, 0, 0)));
  auto& camera = eye.AddComponent<Camera>();
  camera.fieldOfView = 47;
  const Viewport windows[] = {{540, 960}, {1920, 1080}, {540, 1200}, {1000, 700}};
  const glm::vec3 points[] = {{0, 0, 10}, {8, 0, 2}, {-13, 0, 25}, {4, 3, -10}};
  HudLayer layer;
  for (const Viewport& window : windows) {
    f.host->viewport() = window;
    const float w = static_cast<float>(window.width);
    const float h = static_cast<float>(window.height);
    const glm::mat4 clip_from_world = camera.Projection(w / h) * camera.View();
    for (const glm::vec3& world : points) {
      const glm::vec4 clip = clip_from_world * glm::vec4(world, 1);
      // Dividing by w gives -1 to 1 on both axes, which is then stretched to the window. The y
      // axis is turned over because pixels count down from the top while clip space counts up.
      const glm::vec2 drawn{(clip.x / clip.w + 1) * 0.5f * w, (1 - (clip.y / clip.w + 1) * 0.5f) * h};
      const glm::vec2 placed = PlaceHud(layer, window).ToScreen(UIController::WorldToCanvasPosition(layer, camera, world));
      EXPECT_NEAR(placed.x, drawn.x, 0.5) << window.width << "x" << window.height << " at " << world.x << "," << world.z;
      EXPECT_NEAR(placed.y, drawn.y, 0.5) << window.width << "x" << window.height << " at " << world.x << "," << world.z;
    }
  }
}

TEST_F(HudTest, CanvasPositionWithoutACameraIsTheCentreAndSaysSo) {
  Load();
  f.scene().Destroy(*f.scene().FindObject("Main Camera"));
  f.Frame();
  log::TakeLines();
  EXPECT_EQ(hud->WorldToCanvasPosition({3, 3, 3}), glm::vec2(0));
  // The repeat is deliberate: both calls must give the fallback, but only the first may write a
  // line.
  EXPECT_EQ(hud->WorldToCanvasPosition({3, 3, 3}), glm::vec2(0));
  const auto lines = log::TakeLines();
  ASSERT_EQ(lines.size(), 1u) << "reported once, not every frame";
  EXPECT_NE(lines[0].text.find("no camera"), std::string::npos);
}

TEST_F(HudTest, APaymentRisesAsPlusNFromTheCarAndFades) {
  Load();
  const glm::vec3 car{1.40625f, 2.5f, 10};  // half way to the right and top edges
  generator->GenerateMoney(car, 55);
  std::vector<GameObject*> texts;
  // The text is there as soon as GenerateMoney returns, before any frame. It hangs under a parent
  // that carries the position and the opacity, so movement and fade are read from that parent.
  for (auto* label : f.scene().FindAll<Label>()) {
    if (label->gameObject().name() == "Amount") texts.push_back(&label->gameObject());
  }
  ASSERT_EQ(texts.size(), 1u);
  GameObject& payment = *texts[0]->parent();
  EXPECT_EQ(texts[0]->GetComponent<Label>()->text, "+55");
  const glm::vec2 start = glm::vec2(270, 480) + UIController::kPaymentOffset;
  EXPECT_NEAR(payment.localPosition().x, start.x, 1) << "beside where the car is on the canvas";
  EXPECT_NEAR(payment.localPosition().y, start.y, 1);
  auto* fade = payment.GetComponent<OpacityGroup>();
  ASSERT_NE(fade, nullptr);

  f.Run(0.35);
  EXPECT_EQ(fade->alpha, 1) << "it fades only in its last third";
  EXPECT_GT(payment.localPosition().y, start.y + 0.5f * UIController::kPaymentRise);
  f.Run(0.15);
  EXPECT_LT(fade->alpha, 1);
  EXPECT_GT(payment.localPosition().y, start.y + 0.9f * UIController::kPaymentRise);
  EXPECT_LE(payment.localPosition().y, start.y + UIController::kPaymentRise + 1e-3f);
  f.Run(0.15);
  // Searches the scene again by name, because the payment and fade references may point to removed
  // objects by now.
  for (auto* label : f.scene().FindAll<Label>()) EXPECT_NE(label->gameObject().name(), "Amount") << "gone";
}

}  // namespace
}  // namespace parklot
