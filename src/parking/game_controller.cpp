#include "parking/game_controller.h"

#include "platform/footprint.h"

#include "parking/car_controller.h"
#include "parking/car_pool.h"
#include "parking/car_standing_point.h"
#include "parking/parking_place.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/services/haptics.h"
#include "presentation/audio_manager.h"
#include "presentation/tutorial.h"
#include "state/remote_variables.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <span>

namespace parklot {
namespace {

enum class Demand { none, disabled, gas, electric, order };

// The demand of the car that the place fails, or none when the place suits it. Only the
// car's first demand counts, and what a place offers never turns a car away.
Demand FailedDemand(const CarController& car, const ParkingPlace& place) {
  if (car.disabledPerson) return place.ForDisabled ? Demand::none : Demand::disabled;
  if (car.needGas) return place.ForGas ? Demand::none : Demand::gas;
  if (car.electricVehicle) return place.ForElectric ? Demand::none : Demand::electric;
  if (car.showOrder) {
    const bool wrongSide = car.sideOrder != Side::none && car.sideOrder != place.side;
    const bool wrongRow = car.rowOrder != -1 && car.rowOrder != place.placeId;
    return wrongSide || wrongRow ? Demand::order : Demand::none;
  }
  return Demand::none;
}

void Buzz(Host& host, HapticPattern pattern) {
  if (auto* haptics = host.Find<HapticsService>()) haptics->Play(pattern);
}

}  // namespace

void GameController::OnCreate() {
  // Joined at creation: the bays announce themselves on their first frame, which comes later.
  Listen(CarStandingPoint::OnBecomeAvailable, [this](CarStandingPoint& bay) { OnBecomeAvailable(bay); });
  Listen(CarController::OnSelected, [this](CarController* car) { OnCarSelected(car); });
  Listen(ParkingPlace::OnPlaceSelected, [this](ParkingPlace* place) { OnPlaceSelected(place); });
}

void GameController::OnBecomeAvailable(CarStandingPoint& pointToSpawn) {
  // One run per free bay; several may wait at once under the same name.
  StartSequence("CarSpawnLoop", CarSpawnLoop(&pointToSpawn, carSpawnCD));
}

Sequence GameController::CarSpawnLoop(CarStandingPoint* pointToSpawn, float delay) {
  co_await WaitSeconds(firstCar ? 0.0f : delay);
  // The lane up to the bay must be free, or the new car would roll into one still pulling away.
  GroundRect lane;
  const glm::vec3 bay = pointToSpawn->gameObject().position();
  lane.center = {bay.x, bay.z - kDriveInDistance * 0.5f};
  lane.half = {kRollInHalfWidth, kDriveInDistance * 0.5f + kRollInHalfLength};
  // The car waits below the screen as long as it takes; rolling in on a car would be worse.
  while (!GroundFree(scene(), std::span(&lane, 1), nullptr)) co_await NextFrame();
  // Everything below happens within one frame, so runs never see each other half done.
  firstCar = false;
  if (!CarPool::instance) {
    log::Error("dispatcher \"{}\" cannot fill bay {}: the scene has no car pool", gameObject().name(),
               pointToSpawn->lineId);
    co_return;
  }
  CarController* car = CarPool::instance->GetCar();
  if (!car) co_return;  // the pool has said why
  pointToSpawn->SetIsAvailable(false);
  spawnedAmount += 1;
  // A car back from the pool is a new arrival, not the one the player picked on its last
  // visit: a place tapped later must not send it.
  if (car == selectedCar) selectedCar = nullptr;
  ChooseDemand(*car, spawnedAmount);
  PutOnBay(*car, *pointToSpawn);
  // The lane stays the new car's until it stands in its bay.
  if (auto* footprint = car->gameObject().GetComponent<Footprint>()) {
    footprint->ClearClaim();
    footprint->AddClaim(lane);
  }
}

void GameController::ChooseDemand(CarController& car, int carNumber) {
  car.Reset();

  // Hidden places (of slots not bought yet) do not count; taken ones do.
  bool anyDisabled = false;
  bool anyElectric = false;
  bool anyGas = false;
  bool anyLeft = false;
  bool anyRight = false;
  int placeCount = 0;
  int maxRow = 0;
  for (const ParkingPlace* place : scene().Each<ParkingPlace>(false)) {
    anyDisabled = anyDisabled || place->ForDisabled;
    anyElectric = anyElectric || place->ForElectric;
    anyGas = anyGas || place->ForGas;
    anyLeft = anyLeft || place->side == Side::LEFT;
    anyRight = anyRight || place->side == Side::RIGHT;
    maxRow = std::max(maxRow, place->placeId);
    ++placeCount;
  }
  orderableSides.clear();
  if (anyLeft) orderableSides.push_back(Side::LEFT);
  if (anyRight) orderableSides.push_back(Side::RIGHT);

  if (!Tutorial::IsPurchaseTutorialCompleted()) {
    car.isVip = false;
    return;
  }
  // A frequency of 0 (or a negative one from a bad tuning value) means no VIP cars.
  const int vipFrequency = RemoteVariables::vip_car_freq;
  car.isVip = vipFrequency > 0 && carNumber % vipFrequency == 0;
  if (car.isVip) return;

  Random& random = host().random();
  if (anyDisabled) {
    car.disabledPerson = random.Range(0.0f, 100.0f) < kDisabledChance;
    if (car.disabledPerson) return;
  }
  if (anyElectric) {
    car.electricVehicle = random.Range(0, 100) < kElectricChance;
    if (car.electricVehicle) return;
  }
  if (anyGas) {
    car.needGas = random.Range(0, 100) < kGasChance;
    if (car.needGas) return;
  }
  ChooseOrder(car, placeCount, maxRow);
}

void GameController::ChooseOrder(CarController& car, int placeCount, int maxRow) {
  chanceToOrder = kOrderChancePerPlace * static_cast<float>(placeCount);
  if (placeCount == 0) return;
  Random& random = host().random();
  if (random.Range(0.0f, 100.0f) > chanceToOrder) return;
  car.showOrder = true;

  const bool bothSides = orderableSides.size() > 1;
  auto anySide = [&] {
    const int pick = random.Range(0, static_cast<int>(orderableSides.size()));
    return orderableSides[static_cast<std::size_t>(pick)];
  };
  // Row draws stop short of maxRow, so the lot's highest row is never asked for.
  const float kind = random.Range(0.0f, 100.0f);
  if (kind <= kSideAndRowUpTo) {
    car.sideOrder = bothSides ? anySide() : Side::none;
    car.rowOrder = random.Range(0, maxRow);
  } else if (kind <= kSideOnlyUpTo) {
    if (bothSides) {
      car.sideOrder = anySide();
    } else {
      // A one-sided lot has no side worth asking for.
      car.sideOrder = Side::none;
      car.showOrder = false;
    }
  } else {
    car.sideOrder = Side::none;
    car.rowOrder = random.Range(0, maxRow);
  }
}

void GameController::PutOnBay(CarController& car, CarStandingPoint& bay) {
  car.standingPoint = &bay;
  car.SetLineId(bay.lineId);
  GameObject& object = car.gameObject();
  const GameObject& spot = bay.gameObject();
  object.SetPosition(spot.position() - glm::vec3(0, 0, kDriveInDistance));
  object.SetRotation(spot.rotation());
  CarController* arriving = &car;
  host()
      .tweens()
      .Move(object, glm::vec3(0, 0, kDriveInDistance), kDriveInSeconds)
      .SetRelative()
      .SetEase(Ease::InOutSine)
      .OnComplete([arriving] { arriving->SetIdle(); });
  car.RotateWheels(true, -1);
  car.Initialize();
}

void GameController::OnCarSelected(CarController* car) {
  if (AudioManager::instance) AudioManager::instance->PlayCarSelect();
  Buzz(host(), HapticPattern::Selection);
  selectedCar = car;
  carSelected = true;
}

void GameController::OnPlaceSelected(ParkingPlace* place) {
  if (!carSelected || !place || !place->IsAvailable) return;
  CarController* car = selectedCar;
  if (!car || car->state != CarController::State::idle) return;

  const Demand failed = FailedDemand(*car, *place);
  if (failed != Demand::none) {
    // The car stays selected and waiting; the player may try another place.
    if (AudioManager::instance) AudioManager::instance->PlayParkSelectWrong();
    switch (failed) {
      case Demand::disabled: car->AnimateDisabled(); break;
      case Demand::gas: car->AnimateGas(); break;
      case Demand::electric: car->AnimateElectric(); break;
      case Demand::order: car->AnimateOrder(); break;
      case Demand::none: break;
    }
    place->AlertGround(false);
    Buzz(host(), HapticPattern::Failure);
    return;
  }

  if (AudioManager::instance) AudioManager::instance->PlayParkSelect();
  place->AlertGround(true);
  Buzz(host(), HapticPattern::Selection);
  selectedPlace = place;
  car->PathfindToExit(place->pathfindToExit, place->pathfindToExit ? ClosestExit() : nullptr);
  car->parkedPlace = place;
  car->Move();
  place->SetAvailable(false);
  // Freeing the bay announces it, which starts the run for its next car.
  if (car->standingPoint) car->standingPoint->SetIsAvailable(true);
}

GameObject* GameController::ClosestExit() const {
  const glm::vec3 here = gameObject().position();
  GameObject* closest = nullptr;
  float best = 0;
  for (GameObject* exit : exits) {
    if (!exit) continue;
    const float distance = glm::distance(exit->position(), here);
    if (!closest || distance < best) {
      closest = exit;
      best = distance;
    }
  }
  return closest;
}

}  // namespace parklot
