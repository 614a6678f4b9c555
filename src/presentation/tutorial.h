#pragma once
// The first-time guidance: a pointing finger and a caption on the HUD, in three steps. The car
// step points at the first car that arrives, the place step at the tutorial place, and the
// purchase step, once the player can afford the tutorial slot, at that slot. It only shows
// the way: it blocks no input, never pauses the game, and any car, any free place and any
// slot complete its steps.
//
// Its two persisted completion flags live here too because the parking flow reads the
// purchase flag: until it is set, cars carry no demands and cost the flat tutorial price.
// The flags read and write the preferences store on every access.

#include "platform/object.h"

#include <glm/vec3.hpp>

#include <string>

namespace parklot {

class CarController;
class Label;
class ParkingPlace;
class UnlockableSlot;

class Tutorial : public Component {
 public:
  static constexpr const char* kCarCaption = "TAP THE CAR TO SELECT";
  static constexpr const char* kPlaceCaption = "TAP THE SLOT TO PARK";
  static constexpr const char* kPurchaseCaption = "TAP TO UNLOCK A NEW SLOT";

  // The finger and the caption are children of the tutorial's object, whose coordinates match
  // the HUD layer's, so canvas positions serve as their local positions.
  Label* txtTutorial = nullptr;
  GameObject* imgFinger = nullptr;
  ParkingPlace* tutorialPlace = nullptr;
  UnlockableSlot* tutorialUnlockable = nullptr;
  bool tutorialStarted = false;
  bool purchaseTutorialStarted = false;
  GameObject* car = nullptr;

  // The car and place steps are done. Stored as 1 / 0; any other stored int reads false.
  static bool IsTutorialCompleted();
  static void SetIsTutorialCompleted(bool value);

  // The purchase step is done.
  static bool IsPurchaseTutorialCompleted();
  static void SetIsPurchaseTutorialCompleted(bool value);

 protected:
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  void CarArrived(CarController* arrived);
  void CarSelectTutorial();
  void CarSelected();
  void PlaceSelectTutorial();
  void PlaceSelected();
  void MoneyChanged();
  void SlotPurchased();

  GameObject* Caption() const;
  glm::vec3 CanvasPosition(const GameObject& target) const;
  // Shows the finger and the caption growing from nothing; the punch loop starts when the
  // caption is fully grown.
  void GrowIn();
  void StartPunchLoop();
  void HidePointer();
};

}  // namespace parklot
