#pragma once
// One place of the lot that the player taps to send the selected car there. A tap on a free
// place is announced; the dispatcher judges it against the car's demand and the place shows
// the verdict with a flash of its ground image.

#include "parking/side.h"
#include "platform/notification.h"
#include "platform/object.h"

namespace parklot {

class SpriteRenderer;

class ParkingPlace : public Component {
 public:
  // Free and can be chosen; false from the moment a car is sent here until it drives off.
  bool IsAvailable = true;
  // Raised when the player taps a free place.
  static inline Notification<ParkingPlace*> OnPlaceSelected;

  Side side = Side::LEFT;
  // The row, counted from 0 and shared by the places of one row; shown as placeId + 1.
  int placeId = 0;
  bool ForDisabled = false;
  bool ForElectric = false;
  bool ForGas = false;
  // A car parked here leaves by driving a found path to the closest exit.
  bool pathfindToExit = false;
  SpriteRenderer* groundAlertImg = nullptr;
  // Where a car sent here drives to and parks.
  GameObject* parkTarget = nullptr;

  void SetAvailable(bool available) { IsAvailable = available; }
  int GetPlaceId() const { return placeId; }

  // Flashes the ground green for a suitable place, red otherwise. A new flash replaces a
  // running one and starts again from transparent.
  void AlertGround(bool correct);

 protected:
  void OnTapped() override;
};

}  // namespace parklot
