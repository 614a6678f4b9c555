/*
 * Scans the scene for the cheapest thing still to buy and counts the area's bought slots, afresh
 * on each call.
 */
#include "economy/next_goal.h"

#include "economy/unlockable_next_area.h"
#include "economy/unlockable_slot.h"
#include "parking/car_standing_point.h"
#include "platform/scene.h"

namespace parklot {
namespace {

void Consider(NextGoal& best, NextGoal::Kind kind, GameObject& object, float price) {
  // Strictly cheaper, so the first of equal prices stays: a slot and a gate at 500 give the slot,
  // because slots are considered first. With no best yet, whatever comes first is taken.
  if (!best || price < best.price) best = {kind, &object, price};
}

}  // namespace

NextGoal FindNextGoal(const Scene& scene) {
  NextGoal best;
  for (UnlockableSlot* slot : scene.Each<UnlockableSlot>(false)) {
    if (!slot->Purchased()) Consider(best, NextGoal::Kind::Slot, slot->gameObject(), slot->price);
  }
  for (CarStandingPoint* bay : scene.Each<CarStandingPoint>(false)) {
    if (!bay->Purchased()) Consider(best, NextGoal::Kind::Bay, bay->gameObject(), bay->price);
  }
  // Gates have no purchased test; being shown is enough.
  for (UnlockableNextArea* gate : scene.Each<UnlockableNextArea>(false)) {
    Consider(best, NextGoal::Kind::Gate, gate->gameObject(), gate->price);
  }
  return best;
}

AreaProgress FindAreaProgress(const Scene& scene) {
  AreaProgress progress;
  for (const UnlockableSlot* slot : scene.Each<UnlockableSlot>(true)) {
    ++progress.slots;
    progress.slotsBought += slot->Purchased() ? 1 : 0;
  }
  return progress;
}

}  // namespace parklot
