/*
 * Takes an entrance bay from locked to bought. The first frame settles where it starts: a price of
 * 0 or a stored purchase opens it directly, otherwise it shows its price and waits for a tap or a
 * rewarded advert. Both ways of buying meet in Unlock, which counts the slot, stores the purchase
 * and opens the bay. Opening raises OnBecomeAvailable, which the dispatcher answers with a car.
 */
#include "parking/car_standing_point.h"

#include "economy/purchase.h"
#include "platform/host.h"
#include "platform/log.h"
#include "platform/run_statics.h"
#include "platform/saturating.h"
#include "presentation/ui_controller.h"
#include "services/ads_manager.h"
#include "services/rate_popup_controller.h"
#include "state/game_manager.h"
#include "state/preference_keys.h"
#include "state/remote_variables.h"

namespace parklot {
namespace {

RunStaticReset reset_([] { CarStandingPoint::OnBecomeAvailable.Clear(); });

using purchase::SetShown;

}  // namespace

const std::string& CarStandingPoint::PurchasedKey() const {
  return purchased_key_.For(lineId, preference_keys::StandingPointPurchased);
}

bool CarStandingPoint::Purchased() const {
  return price == 0 || purchased_.Read(host().preferences(), lineId, PurchasedKey());
}

void CarStandingPoint::SetPurchased(bool purchased) { host().preferences().SetInt(PurchasedKey(), purchased ? 1 : 0); }

void CarStandingPoint::SetIsAvailable(bool available) {
  // Written before the announcement, so a listener already finds the bay free. Filling it raises
  // nothing.
  full = !available;
  if (available) OnBecomeAvailable.Raise(*this);
}

void CarStandingPoint::OnCreate() {
  // Waits, switched off, for another purchase's chain to reveal it.
  if (hideOnAwake) gameObject().SetActive(false);
}

void CarStandingPoint::OnFirstFrame() {
  Listen(GameManager::OnMoneyChanged, [this] { ShowPrice(); });
  // The listener hears only later changes of money, so the first price is drawn here.
  ShowPrice();
  // A bay already bought bypasses Unlock, so loading it neither raises the slot count nor
  // celebrates again.
  if (Purchased()) {
    SetUnlocked();
  } else {
    SetLocked();
  }
  SetShown(freeRwArea, GameManager::Level() > 0);
  if (freeRwButton) freeRwButton->AddListener([this] { UnlockRW(); });
}

void CarStandingPoint::ShowPrice() { purchase::ShowPrice(txtPrice, price, purchase::CurrentMoney()); }

void CarStandingPoint::SetLocked() { purchase::ShowLocked(priceTapArea, priceArea, standArea); }

void CarStandingPoint::SetUnlocked() {
  // The stand grows out of the ground.
  purchase::ShowBought(priceTapArea, priceArea, standArea, {1, 1, 0}, kStandGrowSeconds, chainedSlots);
  SetIsAvailable(true);
}

void CarStandingPoint::OnTapped() {
  // Opened before paying, so that the payment belongs to the same batch as the unlock.
  purchase::AsOnePurchase([this] {
    if (purchase::PayByTap(priceTapArea, price)) Unlock();
  });
}

void CarStandingPoint::UnlockRW() {
  purchase::UnlockWithRewardedAdvert(
      freeRwButton, alive_, "entry_point", [this] { return Purchased(); }, [this] { Unlock(); });
}

void CarStandingPoint::Unlock() {
  purchase::AsOnePurchase([this] { UnlockSteps(); });
}

void CarStandingPoint::UnlockSteps() {
  purchase::Celebrate(gameObject());
  const int count = SaturatingAdd(GameManager::UnlockedSlotCount(), 1);
  GameManager::SetUnlockedSlotCount(count);
  if (count == RemoteVariables::show_rateus_slot) RatePopupController::Instance()->Show(0);
  // The income panel takes the interstitial's turn: with the panel at 4, adverts from 3 and the
  // trigger on, unlock 3 asks for an advert, 4 shows the panel, 5 asks for an advert again.
  if (count == RemoteVariables::show_incomepanel_slot) {
    if (UIController::instance) {
      UIController::instance->ShowIncomeBoostPanel();
    } else {
      log::Error("bay {} cannot offer the income boost: the scene has no HUD", lineId);
    }
  } else if (RemoteVariables::inter_trigger_slot_unlock && count >= RemoteVariables::first_inter_slot) {
    if (AdsManager::instance) AdsManager::instance->ShowInterstitial();
  }
  SetPurchased(true);
  SetUnlocked();
}

}  // namespace parklot
