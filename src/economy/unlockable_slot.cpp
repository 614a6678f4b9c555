/*
 * Drives a slot from its stored state to its look, and from a payment to an unlock. The first
 * frame finds the parking place, fills in the signs and picks the locked or bought look from the
 * stored flag. Later a paid tap or a watched advert both end in the same unlock steps, which store
 * the flag, move the level and the unlocked count, reveal the chain and then tell the listeners.
 */
#include "economy/unlockable_slot.h"

#include "economy/purchase.h"
#include "parking/parking_place.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/saturating.h"
#include "platform/services/analytics.h"
#include "platform/services/haptics.h"
#include "presentation/ui_controller.h"
#include "services/ads_manager.h"
#include "services/rate_popup_controller.h"
#include "state/game_manager.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"

#include <string>

namespace parklot {
namespace {

RunStaticReset reset_([] { UnlockableSlot::SlotPurchased.Clear(); });

using purchase::SetShown;

}  // namespace

const std::string& UnlockableSlot::PurchasedKey() const {
  return purchased_key_.For(id, preference_keys::SlotPurchased);
}

// A price of 0 answers before the store is read, so SetPurchased(false) cannot lock such a slot
// again.
bool UnlockableSlot::Purchased() const {
  return price == 0 || purchased_.Read(host().preferences(), id, PurchasedKey());
}

void UnlockableSlot::SetPurchased(bool purchased) { host().preferences().SetInt(PurchasedKey(), purchased ? 1 : 0); }

void UnlockableSlot::OnCreate() {
  // Waits, switched off, for another purchase's chain to reveal it.
  if (hideOnAwake) gameObject().SetActive(false);
}

void UnlockableSlot::OnFirstFrame() {
  // The place sits inside the park area, which is hidden while the slot is locked.
  parkingPlace = gameObject().GetComponentInChildren<ParkingPlace>(true);
  if (!parkingPlace) log::Error("slot {} ('{}') has no parking place inside it", id, gameObject().name());
  ShowMarkers();
  // Decided once, on this slot's first frame, which is why UnlockSteps raises the level before it
  // reveals the chain.
  SetShown(freeRwArea, GameManager::Level() > 0);
  if (freeRwButton) freeRwButton->AddListener([this] { UnlockRW(); });
  if (txtRow && parkingPlace) txtRow->text = std::to_string(parkingPlace->placeId + 1);
  Listen(GameManager::OnMoneyChanged, [this] { ShowPrice(); });
  ShowPrice();
  if (Purchased()) {
    // Reopening replays only the look and the chain; the level, the count and SlotPurchased stay
    // untouched.
    SetUnlocked();
  } else {
    SetLocked();
  }
}

// Without a parking place all three markers are hidden; `known` also keeps the null pointer from
// being read.
void UnlockableSlot::ShowMarkers() {
  const bool known = parkingPlace != nullptr;
  SetShown(disabledImg, known && parkingPlace->ForDisabled);
  SetShown(electricArea, known && parkingPlace->ForElectric);
  SetShown(gasArea, known && parkingPlace->ForGas);
}

void UnlockableSlot::ShowPrice() { purchase::ShowPrice(txtPrice, price, purchase::CurrentMoney()); }

void UnlockableSlot::SetLocked() { purchase::ShowLocked(priceTapArea, priceArea, parkArea); }

void UnlockableSlot::SetUnlocked() {
  // The drawn parking area grows in sideways.
  purchase::ShowBought(priceTapArea, priceArea, parkArea, {0, 1, 1}, kParkAreaGrowSeconds, chainedSlots);
}

void UnlockableSlot::OnTapped() {
  // This outer batch ties the payment to the unlock. Unlock opens its own as well, because the
  // advert route arrives there without one.
  purchase::AsOnePurchase([this] {
    if (purchase::PayByTap(priceTapArea, price)) Unlock();
  });
}

void UnlockableSlot::UnlockRW() {
  purchase::UnlockWithRewardedAdvert(
      freeRwButton, alive_, "parking_slot", [this] { return Purchased(); }, [this] { Unlock(); });
}

void UnlockableSlot::Unlock() {
  purchase::AsOnePurchase([this] { UnlockSteps(); });
}

void UnlockableSlot::UnlockSteps() {
  if (auto* analytics = host().Find<AnalyticsService>()) {
    analytics->SendEvent("parkinglot_unlocked", SaturatingAdd(GameManager::PlayedLevel(), 1), {{"id", id}});
  }
  purchase::Celebrate(gameObject());
  if (auto* haptics = host().Find<HapticsService>()) haptics->Play(HapticPattern::Success);
  // Raised before the chain is revealed, so the slots it reveals already offer the free unlock.
  GameManager::SetLevel(SaturatingAdd(GameManager::Level(), addLevelOnPurchase));
  SetPurchased(true);
  SetUnlocked();

  const int count = SaturatingAdd(GameManager::UnlockedSlotCount(), 1);
  GameManager::SetUnlockedSlotCount(count);
  if (count == RemoteVariables::show_rateus_slot) RatePopupController::Instance()->Show(0);
  // Equality makes each offer fire only when the count lands on its number. The income panel takes
  // the interstitial's turn: with the panel at 3 and first_inter_slot at 2, the third unlock opens
  // the panel and the fourth may show an advert.
  if (count == RemoteVariables::show_incomepanel_slot) {
    if (UIController::instance) {
      UIController::instance->ShowIncomeBoostPanel();
    } else {
      log::Error("slot {} cannot offer the income boost: the scene has no HUD", id);
    }
  } else if (RemoteVariables::inter_trigger_slot_unlock && count >= RemoteVariables::first_inter_slot) {
    if (AdsManager::instance) AdsManager::instance->ShowInterstitial();
  }
  // Raised last, so listeners already find the flag, level and count updated.
  SlotPurchased.Raise();
}

}  // namespace parklot
