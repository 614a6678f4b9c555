#pragma once
// The dispatcher of an area. It keeps every bought entrance bay supplied with a car: each
// time a bay becomes free, one run of CarSpawnLoop waits the cool-down, takes a car from the
// pool, decides what it demands and rolls it onto the bay. It remembers the car the player
// selected and judges the place tapped next against that car's demand (the placement rule).
//
// The demands decide both the puzzle and the car's price, so their odds shape the economy.

#include "parking/side.h"
#include "platform/object.h"
#include "platform/sequence.h"

#include <vector>

namespace parklot {

class CarController;
class CarStandingPoint;
class ParkingPlace;

class GameController : public Component {
 public:
  static constexpr float kDriveInDistance = 10;
  static constexpr float kDriveInSeconds = 2;
  // Half the size of the car that rolls in, and a margin: what must be free before it does.
  static constexpr float kRollInHalfWidth = 1.1f;
  static constexpr float kRollInHalfLength = 2.5f;
  // Percent chance of a need, for a car on a lot that has a place able to meet it.
  static constexpr float kDisabledChance = 10;
  static constexpr int kElectricChance = 20;
  static constexpr int kGasChance = 20;
  // Each active place adds this many percent to the chance of an order.
  static constexpr float kOrderChancePerPlace = 3;
  // Kinds of order by a draw k in [0, 100]: side and row up to the first, side only up to
  // the second, row only above.
  static constexpr float kSideAndRowUpTo = 30;
  static constexpr float kSideOnlyUpTo = 65;

  std::vector<GameObject*> exits;
  CarController* selectedCar = nullptr;
  ParkingPlace* selectedPlace = nullptr;
  // Set by the first selection, never cleared.
  bool carSelected = false;
  float carSpawnCD = 0;
  float chanceToOrder = 0;
  // Every car this dispatcher has put on a bay; the running number of the last one.
  int spawnedAmount = 0;
  // Until the first run resumes, runs start without waiting: the bays that open with the
  // scene get their cars at once.
  bool firstCar = true;
  std::vector<Side> orderableSides;

  void OnBecomeAvailable(CarStandingPoint& pointToSpawn);
  void OnCarSelected(CarController* car);
  // The placement rule.
  void OnPlaceSelected(ParkingPlace* place);

  // Clears the car's demands and draws new ones from the lot's active places; `carNumber`
  // is the car's running number, which sets the VIP rhythm.
  void ChooseDemand(CarController& car, int carNumber);
  // The exit nearest to this dispatcher, the first on a tie; none without exits.
  GameObject* ClosestExit() const;

 protected:
  void OnCreate() override;

 private:
  Sequence CarSpawnLoop(CarStandingPoint* pointToSpawn, float delay);
  void PutOnBay(CarController& car, CarStandingPoint& bay);
  void ChooseOrder(CarController& car, int placeCount, int maxRow);
};

}  // namespace parklot
