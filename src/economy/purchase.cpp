/*
 * Gathers the steps of a purchase: colouring the price, taking the money, switching between the
 * locked and the bought look, and unlocking by advert. Nothing is remembered here; the balance is
 * in GameManager and the caller knows what is bought. Paying does not record what was bought, so a
 * caller runs both inside AsOnePurchase to have them stored together.
 */
#include "economy/purchase.h"

#include "platform/host.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "presentation/audio_manager.h"
#include "presentation/ui_controller.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "state/game_manager.h"
#include "state/money_rounding.h"

namespace parklot::purchase {
namespace {

constexpr glm::vec4 kAffordable{1, 1, 1, 1};
constexpr glm::vec4 kTooExpensive{1, 0, 0, 1};

}  // namespace

void ShowPrice(Label* label, float price, float money) {
  if (!label) return;
  label->text = FormatMoney(price);
  // The same rule as PayWithMoney: with 100 money a price of 100 shows white and can be paid, 101
  // shows red.
  label->colour = money >= price ? kAffordable : kTooExpensive;
}

float CurrentMoney() { return GameManager::instance ? GameManager::instance->Money() : 0.0f; }

bool PayWithMoney(float price) {
  if (!GameManager::instance) return false;
  const float money = GameManager::instance->Money();
  // Written as the rule reads, so a money value that is not a number buys nothing.
  if (!(price <= money)) return false;
  GameManager::instance->SetMoney(money - price);
  return true;
}

void AsOnePurchase(const std::function<void()>& steps) { Host::Current().preferences().WriteAtomically(steps); }

bool PayByTap(const BoxCollider* priceTapArea, float price) {
  // ShowBought disables this area, so a tap after the purchase does not pay again.
  if (!priceTapArea || !priceTapArea->isActiveAndEnabled()) return false;
  return PayWithMoney(price);
}

// Reverses ShowBought except for its chain, which is left as it is.
void ShowLocked(BoxCollider* priceTapArea, GameObject* priceArea, GameObject* boughtArea) {
  if (priceTapArea) priceTapArea->SetEnabled(true);
  SetShown(priceArea, true);
  SetShown(boughtArea, false);
}

void ShowBought(BoxCollider* priceTapArea, GameObject* priceArea, GameObject* boughtArea, const glm::vec3& grownFrom,
                float growSeconds, const std::vector<GameObject*>& chain) {
  if (priceTapArea) priceTapArea->SetEnabled(false);
  SetShown(priceArea, false);
  if (boughtArea) {
    // Set before the area is switched on, so it does not appear at full size before growing.
    boughtArea->SetLocalScale(grownFrom);
    boughtArea->SetActive(true);
    boughtArea->scene().host().tweens().Scale(*boughtArea, glm::vec3(1), growSeconds).SetEase(Ease::OutBack);
  }
  for (GameObject* chained : chain) SetShown(chained, true);
}

// The token must expire with the button and with whatever the two functions capture, since it is
// all that is checked before they are used.
void UnlockWithRewardedAdvert(Button* button, std::weak_ptr<bool> alive, std::string source,
                              std::function<bool()> purchased, std::function<void()> unlock) {
  if (button) button->interactable = false;
  auto answer = [button, alive = std::move(alive), source = std::move(source), purchased = std::move(purchased),
                 unlock = std::move(unlock)](bool watched) {
    if (alive.expired()) return;  // the scene ended while the advert played
    if (button) button->interactable = true;
    if (!watched) return;
    AnalyticsExtension::LogRVWatched(source);
    // Asked when the answer comes, not at the tap: the thing may have been bought in the meantime,
    // and it must not be unlocked twice.
    if (purchased()) return;
    unlock();
  };
  if (AdsManager::instance) {
    AdsManager::instance->ShowRewarded(std::move(answer));
  } else {
    answer(false);
  }
}

void SetShown(GameObject* element, bool shown) {
  if (element) element->SetActive(shown);
}

void Celebrate(const GameObject& bought) {
  if (AudioManager::instance) AudioManager::instance->PlayBuy();
  if (UIController::instance) UIController::instance->CelebratePurchase(bought.position());
}

}  // namespace parklot::purchase
