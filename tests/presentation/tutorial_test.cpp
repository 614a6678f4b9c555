/*
 * Drives the tutorial through its two parts, the car and place steps and the later purchase step,
 * and checks where its finger and caption appear and when they go. The fixture registers a scene
 * builder, and Load runs it and then one frame. Completion flags that a test needs must be set
 * before Load, since the tutorial acts on them as it starts. From there the tests raise static
 * events or change the money by hand, let time run, and read the finger, the caption and the
 * completion flags.
 */
#include "economy/unlockable_slot.h"
#include "parking/car_controller.h"
#include "parking/parking_place.h"
#include "platform/fixture.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "presentation/tutorial.h"
#include "presentation/ui_controller.h"
#include "state/game_manager.h"

#include <gtest/gtest.h>

namespace parklot {
namespace {

using testing::HostFixture;

// The local position expected of the caption in each step: centred, 515 above its parent's origin.
constexpr glm::vec3 kCaptionBand{0, 515, 0};

// An area with a HUD, a camera looking along +z, and the tutorial with its finger and caption.
// The car, the place and the slot are switched-off stand-ins: the tutorial only reads where
// they are (and the slot's price), and the notifications are raised by hand.
class TutorialTest : public ::testing::Test {
 protected:
  static constexpr float kSlotPrice = 120;

  // The scene is only registered here. Build runs later, inside Load, so the pointers below stay
  // null until a test has called Load.
  TutorialTest() {
    f.host->RegisterScene(1, [this](Scene& s) { Build(s); });
  }

  // Runs again on a second Load and overwrites the pointers, so after reloading a test must go
  // through the members and not through references it took before.
  void Build(Scene& s) {
    GameObject& eye = s.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();

    GameObject& layer = s.CreateObject("HUD");
    layer.AddComponent<HudLayer>();
    layer.AddComponent<UIController>();
    manager = &s.CreateObject("GameManager").AddComponent<GameManager>();

    car = &Standin(s, "car", {-2, 1, 10}).AddComponent<CarController>();
    place = &Standin(s, "place", {3, -2, 10}).AddComponent<ParkingPlace>();
    slot = &Standin(s, "slot", {1, 3, 10}).AddComponent<UnlockableSlot>();
    slot->price = kSlotPrice;

    GameObject& guide = s.CreateObject("Tutorial", &layer);
    tutorial = &guide.AddComponent<Tutorial>();
    finger = &s.CreateObject("Finger", &guide);
    finger->AddComponent<Image>();
    // Finger and caption start switched off, so finding one active later proves that the tutorial
    // turned it on.
    finger->SetActive(false);
    GameObject& caption = s.CreateObject("Caption", &guide);
    tutorial->txtTutorial = &caption.AddComponent<Label>();
    caption.SetActive(false);
    tutorial->imgFinger = finger;
    tutorial->tutorialPlace = place;
    tutorial->tutorialUnlockable = slot;
  }

  // Switches the object off before the caller adds its component, so the component is added to an
  // object that is already inactive.
  static GameObject& Standin(Scene& s, const char* name, glm::vec3 at) {
    GameObject& o = s.CreateObject(name);
    o.SetActive(false);
    o.SetPosition(at);
    return o;
  }

  void Load() {
    f.host->LoadSceneNow(1);
    f.Frame();
  }

  // Goes through the UIController of the loaded scene, so it works only after Load. The depth is
  // set to 0 to match the flat local positions of the finger and caption.
  glm::vec3 CanvasOf(const GameObject& o) { return glm::vec3(UIController::instance->WorldToCanvasPosition(o.position()), 0); }
  GameObject& caption() { return tutorial->txtTutorial->gameObject(); }
  bool Near(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-3f; }

  HostFixture f;
  GameManager* manager = nullptr;
  CarController* car = nullptr;
  ParkingPlace* place = nullptr;
  UnlockableSlot* slot = nullptr;
  Tutorial* tutorial = nullptr;
  GameObject* finger = nullptr;
};

// 1000 is well above the slot's price of 120, so an arrival and this much money would start both
// parts if either were still listening.
TEST_F(TutorialTest, WithBothStepsDoneNothingIsShownAndNothingListens) {
  Tutorial::SetIsTutorialCompleted(true);
  Tutorial::SetIsPurchaseTutorialCompleted(true);
  Load();
  EXPECT_FALSE(tutorial->gameObject().activeSelf());
  CarController::OnCarArrived.Raise(car);
  manager->SetMoney(1000);
  f.Run(1.0);
  EXPECT_FALSE(tutorial->tutorialStarted);
  EXPECT_FALSE(tutorial->purchaseTutorialStarted);
  EXPECT_FALSE(finger->activeSelf());
}

TEST_F(TutorialTest, CarStepPointsAtTheFirstArrivalThenThePlaceStepFollowsEverySelection) {
  Load();
  CarController::OnCarArrived.Raise(car);
  // A second car arrives while the first step is already running; the tutorial must keep pointing
  // at the first.
  GameObject& other = f.scene().CreateObject("other car");
  other.SetActive(false);
  CarController::OnCarArrived.Raise(&other.AddComponent<CarController>());
  EXPECT_EQ(tutorial->car, &car->gameObject()) << "only the first arrival starts the car step";
  f.Run(0.1);
  EXPECT_FALSE(finger->activeSelf()) << "the display waits 0.2 s";
  // 0.1 + 0.15 = 0.25 s since the arrival, just past the delay of 0.2 s.
  f.Run(0.15);
  ASSERT_TRUE(finger->activeSelf());
  // Beside the car toward the middle of the screen, below its price; the caption in its band
  // over the top of the lot, clear of the prices and row numbers.
  const glm::vec3 at = CanvasOf(car->gameObject());
  // The sideways offset of 210 points back to the centre whichever half of the screen the car is
  // in: a car at x = 300 puts the finger at 90, one at -300 puts it at -90.
  EXPECT_TRUE(Near(finger->localPosition(), at + glm::vec3(at.x > 0 ? -210 : 210, -70, 0)));
  EXPECT_TRUE(Near(caption().localPosition(), kCaptionBand));
  EXPECT_EQ(tutorial->txtTutorial->text, "TAP THE CAR TO SELECT");
  f.Run(0.4);
  EXPECT_NEAR(caption().localScale().x, 1, 1e-4);
  EXPECT_TRUE(f.host->tweens().IsTweening(finger)) << "the punch loop runs once the caption has grown";

  CarController::OnSelected.Raise(car);
  // The punch loop may be at any size when the car is selected, so the selection has to put the
  // finger back to scale 1 at once, before another frame runs.
  EXPECT_EQ(finger->localScale(), glm::vec3(1));
  f.Run(0.42);
  const glm::vec3 stall = CanvasOf(place->gameObject());
  // The offset goes the other way from the car step's, outward from the centre: a stall at x =
  // -200 puts the finger at -280.
  EXPECT_TRUE(Near(finger->localPosition(), stall + glm::vec3(stall.x < 0 ? -80 : 80, 0, 0)))
      << "beside the stall, away from its row number";
  EXPECT_EQ(tutorial->txtTutorial->text, "TAP THE SLOT TO PARK");
  EXPECT_TRUE(Near(caption().localPosition(), kCaptionBand));
  // Selecting the car is not enough; the first steps are complete only when a place is selected.
  EXPECT_FALSE(Tutorial::IsTutorialCompleted());
}

// The place event is raised twice, before and after the car step begins, and only the second may
// set the flag. Finger and caption must then go without another frame.
TEST_F(TutorialTest, AnyPlaceTapCompletesTheFirstStepsOnlyOnceTheCarStepBegan) {
  Load();
  ParkingPlace::OnPlaceSelected.Raise(place);
  EXPECT_FALSE(Tutorial::IsTutorialCompleted()) << "a tap before the car step does not count";
  CarController::OnCarArrived.Raise(car);
  f.Run(1.0);
  ParkingPlace::OnPlaceSelected.Raise(place);  // no car selected, still counts
  EXPECT_TRUE(Tutorial::IsTutorialCompleted());
  EXPECT_FALSE(finger->activeSelf());
  EXPECT_FALSE(caption().activeSelf());
}

// The scene is loaded again after the car was selected but before any place was. Nothing has been
// marked complete, so the guidance starts from the car step, not from the place step it had
// reached.
TEST_F(TutorialTest, QuittingDuringTheGuidanceShowsTheCarStepAgain) {
  Load();
  CarController::OnCarArrived.Raise(car);
  f.Run(0.5);
  CarController::OnSelected.Raise(car);
  f.Run(0.2);
  Load();  // the next start of the scene
  EXPECT_FALSE(tutorial->tutorialStarted);
  CarController::OnCarArrived.Raise(car);
  f.Run(0.3);
  EXPECT_TRUE(finger->activeSelf());
  EXPECT_EQ(tutorial->txtTutorial->text, "TAP THE CAR TO SELECT");
}

// The purchase step only comes up once the first steps are complete, so that flag is set before
// loading.
TEST_F(TutorialTest, PurchaseStepStartsAtTheFirstMoneyThatAffordsTheSlotAndEndsWithAnySlot) {
  Tutorial::SetIsTutorialCompleted(true);
  Load();
  CarController::OnCarArrived.Raise(car);
  f.Run(0.5);
  EXPECT_FALSE(finger->activeSelf()) << "no car step once the first steps are done";

  // The price is 120: 119 must not start the step, and exactly 120 must.
  manager->SetMoney(kSlotPrice - 1);
  EXPECT_FALSE(tutorial->purchaseTutorialStarted);
  manager->SetMoney(kSlotPrice);
  ASSERT_TRUE(tutorial->purchaseTutorialStarted);
  // No frame runs between SetMoney and these checks, so the finger and caption have to be in place
  // by the time SetMoney returns.
  EXPECT_TRUE(Near(finger->localPosition(), CanvasOf(slot->gameObject()) + glm::vec3(250, 0, 0)));
  EXPECT_EQ(tutorial->txtTutorial->text, "TAP TO UNLOCK A NEW SLOT");
  EXPECT_TRUE(Near(caption().localPosition(), kCaptionBand));
  // More money arrives while the step is showing. Half a second later the finger must still be
  // about full size, with 0.25 of room for the punch.
  manager->SetMoney(kSlotPrice + 50);
  f.Run(0.5);
  EXPECT_NEAR(finger->localScale().x, 1, 0.25) << "grown in and punching";

  // The event names no slot, so the tutorial cannot tell which one was bought and any purchase
  // ends the step.
  UnlockableSlot::SlotPurchased.Raise();
  EXPECT_TRUE(Tutorial::IsPurchaseTutorialCompleted());
  EXPECT_FALSE(tutorial->gameObject().activeSelf());
}

}  // namespace
}  // namespace parklot
