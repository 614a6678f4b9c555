#include "presentation/tutorial.h"

#include "economy/unlockable_slot.h"
#include "parking/car_controller.h"
#include "parking/parking_place.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "presentation/ui_controller.h"
#include "state/game_manager.h"
#include "state/preference_keys.h"
#include "state/stored_values.h"

namespace parklot {
namespace {

namespace keys = preference_keys;

constexpr float kCarStepDelay = 0.2f;
constexpr float kGrowSeconds = 0.3f;
constexpr float kShrinkSeconds = 0.2f;
constexpr float kFingerMoveSeconds = 0.4f;
// The caption lies in a band across the top of the lot, under the HUD: placed next to the
// finger it ran over the row numbers and prices the finger points at.
constexpr float kCaptionBandY = 515;
// Beside the car, toward the middle of the screen and a little lower, so the price above the
// car stays in view.
constexpr glm::vec2 kFingerBesideCar{210, -70};
constexpr float kFingerRightOfSlot = 250;
// A stall's row number is painted at its open end, toward the lane in the middle of the lot:
// the finger points at the stall from the side away from it.
constexpr float kFingerOutOfPlace = 80;
constexpr float kPunchShare = 0.2f;
constexpr float kPunchSeconds = 1;

Preferences& Store() { return Host::Current().preferences(); }

}  // namespace

bool Tutorial::IsTutorialCompleted() { return ReadStoredFlag(Store(), keys::TutorialCompleted); }
void Tutorial::SetIsTutorialCompleted(bool value) { WriteStoredFlag(Store(), keys::TutorialCompleted, value); }

bool Tutorial::IsPurchaseTutorialCompleted() { return ReadStoredFlag(Store(), keys::PurchaseTutorialCompleted); }
void Tutorial::SetIsPurchaseTutorialCompleted(bool value) {
  WriteStoredFlag(Store(), keys::PurchaseTutorialCompleted, value);
}

void Tutorial::OnCreate() {
  // With both steps done the object stays hidden, never reaches its first frame and so
  // listens to nothing in this scene.
  gameObject().SetActive(!(IsTutorialCompleted() && IsPurchaseTutorialCompleted()));
}

void Tutorial::OnFirstFrame() {
  Listen(CarController::OnCarArrived, [this](CarController* arrived) { CarArrived(arrived); });
  Listen(CarController::OnSelected, [this](CarController*) { CarSelected(); });
  Listen(ParkingPlace::OnPlaceSelected, [this](ParkingPlace*) { PlaceSelected(); });
  Listen(GameManager::OnMoneyChanged, [this] { MoneyChanged(); });
  Listen(UnlockableSlot::SlotPurchased, [this] { SlotPurchased(); });
}

GameObject* Tutorial::Caption() const { return txtTutorial ? &txtTutorial->gameObject() : nullptr; }

glm::vec3 Tutorial::CanvasPosition(const GameObject& target) const {
  if (!UIController::instance) {
    log::Error("the tutorial cannot point at \"{}\": there is no HUD", target.name());
    return glm::vec3(0);
  }
  return glm::vec3(UIController::instance->WorldToCanvasPosition(target.position()), 0);
}

void Tutorial::CarArrived(CarController* arrived) {
  if (tutorialStarted || IsTutorialCompleted() || !arrived) return;
  car = &arrived->gameObject();
  tutorialStarted = true;
  Invoke("CarSelectTutorial", kCarStepDelay, [this] { CarSelectTutorial(); });
}

void Tutorial::CarSelectTutorial() {
  GameObject* caption = Caption();
  if (!imgFinger || !caption || !car) return;
  const glm::vec3 at = CanvasPosition(*car);
  const float side = at.x > 0 ? -1.0f : 1.0f;
  imgFinger->SetLocalPosition(at + glm::vec3(side * kFingerBesideCar.x, kFingerBesideCar.y, 0));
  caption->SetLocalPosition({0, kCaptionBandY, 0});
  txtTutorial->text = kCarCaption;
  GrowIn();
}

void Tutorial::CarSelected() {
  GameObject* caption = Caption();
  if (IsTutorialCompleted() || !imgFinger || !caption || !tutorialPlace) return;
  TweenEngine& tweens = host().tweens();
  tweens.Scale(*caption, glm::vec3(0), kShrinkSeconds);
  tweens.Kill(imgFinger, false);
  imgFinger->SetLocalScale(glm::vec3(1));
  const glm::vec3 at = CanvasPosition(tutorialPlace->gameObject());
  const glm::vec3 beside = at + glm::vec3(at.x < 0 ? -kFingerOutOfPlace : kFingerOutOfPlace, 0, 0);
  tweens.LocalMove(*imgFinger, beside, kFingerMoveSeconds)
      .SetEase(Ease::InOutSine);
  Invoke("PlaceSelectTutorial", kFingerMoveSeconds, [this] { PlaceSelectTutorial(); });
}

void Tutorial::PlaceSelectTutorial() {
  GameObject* caption = Caption();
  if (!imgFinger || !caption) return;
  caption->SetLocalPosition({0, kCaptionBandY, 0});
  txtTutorial->text = kPlaceCaption;
  StartPunchLoop();
  host().tweens().Scale(*caption, glm::vec3(1), kGrowSeconds).SetEase(Ease::OutBack);
}

void Tutorial::PlaceSelected() {
  // A place tapped before the car step began in this scene does not count.
  if (IsTutorialCompleted() || !tutorialStarted) return;
  SetIsTutorialCompleted(true);
  HidePointer();
}

void Tutorial::MoneyChanged() {
  if (IsPurchaseTutorialCompleted()) {
    gameObject().SetActive(false);
    return;
  }
  if (purchaseTutorialStarted || !tutorialUnlockable || !GameManager::instance) return;
  // Written as the rule reads (shown once the price is at most Money), so no number slips through.
  if (!(tutorialUnlockable->GetPrice() <= GameManager::instance->Money())) return;
  GameObject* caption = Caption();
  if (!imgFinger || !caption) return;
  purchaseTutorialStarted = true;
  imgFinger->SetLocalPosition(CanvasPosition(tutorialUnlockable->gameObject()) + glm::vec3(kFingerRightOfSlot, 0, 0));
  caption->SetLocalPosition({0, kCaptionBandY, 0});
  txtTutorial->text = kPurchaseCaption;
  GrowIn();
}

void Tutorial::SlotPurchased() {
  SetIsPurchaseTutorialCompleted(true);
  gameObject().SetActive(false);
}

void Tutorial::GrowIn() {
  GameObject* caption = Caption();
  imgFinger->SetLocalScale(glm::vec3(0));
  caption->SetLocalScale(glm::vec3(0));
  imgFinger->SetActive(true);
  caption->SetActive(true);
  TweenEngine& tweens = host().tweens();
  tweens.Scale(*imgFinger, glm::vec3(1), kGrowSeconds).SetEase(Ease::OutBack);
  tweens.Scale(*caption, glm::vec3(1), kGrowSeconds).SetEase(Ease::OutBack).OnComplete([this] { StartPunchLoop(); });
}

void Tutorial::StartPunchLoop() {
  if (!imgFinger) return;
  host()
      .tweens()
      .PunchScale(*imgFinger, imgFinger->localScale() * kPunchShare, kPunchSeconds, 1, 1)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Restart);
}

void Tutorial::HidePointer() {
  if (imgFinger) imgFinger->SetActive(false);
  if (GameObject* caption = Caption()) caption->SetActive(false);
}

}  // namespace parklot
