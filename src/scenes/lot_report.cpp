/*
 * Writes purchases and progress into a store, and counts from a running scene how many purchased
 * bays hold an idle car. The three writers touch only the store, while BaysWithWaitingCars reads
 * only the scene's components.
 */
#include "scenes/lot_report.h"

#include "parking/car_controller.h"
#include "parking/car_standing_point.h"
#include "state/preference_keys.h"

#include <algorithm>

namespace parklot {

void BuyEverything(Preferences& store, const area::AreaData& area) {
  store.WriteAtomically([&] {
    for (const auto& slot : area.slots) store.SetInt(preference_keys::SlotPurchased(slot.id), 1);
    for (const auto& bay : area.bays) store.SetInt(preference_keys::StandingPointPurchased(bay.lineId), 1);
    store.SetInt(preference_keys::TutorialCompleted, 1);
    store.SetInt(preference_keys::PurchaseTutorialCompleted, 1);
  });
}

void BuyBaysAndFirstSlot(Preferences& store, const area::AreaData& area) {
  store.WriteAtomically([&] {
    for (const auto& bay : area.bays) store.SetInt(preference_keys::StandingPointPurchased(bay.lineId), 1);
    // An area without slots skips this, since front() on an empty list is undefined.
    if (!area.slots.empty()) store.SetInt(preference_keys::SlotPurchased(area.slots.front().id), 1);
    // Stored levels count from 0, so 1 is the second level.
    store.SetInt(preference_keys::Level, 1);
    store.SetInt(preference_keys::TutorialCompleted, 1);
    store.SetInt(preference_keys::PurchaseTutorialCompleted, 1);
  });
}

// Areas count from 1 here but from 0 in the store: area 3 is saved as 2.
void StartInArea(Preferences& store, int area) { store.SetInt(preference_keys::Area, area - 1); }

BayFill BaysWithWaitingCars(const Scene& scene) {
  const auto cars = scene.FindAll<CarController>(false);
  BayFill fill;
  for (const CarStandingPoint* bay : scene.FindAll<CarStandingPoint>(false)) {
    if (!bay->Purchased()) continue;
    ++fill.open;
    const glm::vec3 at = bay->gameObject().position();
    const bool waiting = std::any_of(cars.begin(), cars.end(), [&](const CarController* car) {
      return car->state == CarController::State::idle && glm::length(car->gameObject().position() - at) < 0.5f;
    });
    // A bay adds at most one however many idle cars stand within half a unit of it, so waiting
    // never exceeds open.
    fill.waiting += waiting ? 1 : 0;
  }
  return fill;
}

}  // namespace parklot
