#include "presentation/car_canvas.h"

#include "parking/car_price.h"
#include "platform/host.h"
#include "services/ads_manager.h"
#include "services/analytics_extension.h"
#include "state/game_manager.h"
#include "state/money_rounding.h"
#include "state/remote_variables.h"

#include <string>

namespace parklot {
namespace {

constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr float kBadgePunch = 0.1f;
constexpr float kBadgePunchSeconds = 1;
constexpr float kDemandPunchShare = 0.2f;
constexpr float kDemandPunchSeconds = 0.3f;

void Show(GameObject* element, bool shown) {
  if (element) element->SetActive(shown);
}

}  // namespace

int CarCanvas::SetDisabled(bool isDisabled) {
  Show(disabledUI, isDisabled);
  return car_price::DisabledIncrement(isDisabled);
}

int CarCanvas::SetElectric(bool isElectric) {
  Show(electricUI, isElectric);
  return car_price::ElectricIncrement(isElectric);
}

int CarCanvas::SetGas(bool needGas) {
  Show(gasUI, needGas);
  return car_price::GasIncrement(needGas);
}

int CarCanvas::SetOrder(bool show, Side side, int row) {
  if (!show) return 0;
  std::string text;
  if (side != Side::none) text += SideName(side);
  if (row != -1) text += " ROW " + std::to_string(row + 1);
  if (txtOrder) txtOrder->text = text;
  Show(orderUI, true);
  return car_price::OrderIncrement(show, side, row);
}

int CarCanvas::SetVip(bool isVip, std::function<void()> onClaim) {
  if (!isVip) return 0;
  if (priceUI) priceUI->SetLocalScale(glm::vec3(kVipPriceScale));
  Show(vipUI, true);
  if (vipButton) {
    // A second offer on the same overlay must not stack a second endless punch.
    GameObject& button = vipButton->gameObject();
    TweenEngine& tweens = host().tweens();
    tweens.Kill(&button);
    button.SetLocalScale(glm::vec3(1));
    tweens.PunchScale(button, glm::vec3(kBadgePunch), kBadgePunchSeconds, 1, 1)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
    // Kept on the overlay, so the listener holds only the overlay and needs no heap.
    vip_claim_ = std::move(onClaim);
    vipButton->SetListener([this] { VIPRewardedClaim(vip_claim_); });
  }
  return car_price::VipIncrement(isVip, RemoteVariables::vip_additional_price);
}

void CarCanvas::VIPRewardedClaim(std::function<void()> callback) {
  if (vipButton) vipButton->interactable = false;
  auto answer = [this, alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)](bool watched) {
    if (alive.expired()) return;  // the car went with its scene while the advert played
    if (vipButton) vipButton->interactable = true;
    if (!watched) return;
    AnalyticsExtension::LogRVWatched("vip_car");
    if (callback) callback();
  };
  if (AdsManager::instance) {
    AdsManager::instance->ShowRewarded(std::move(answer));
  } else {
    answer(false);
  }
}

void CarCanvas::SetPrice(float price) {
  if (txtPrice) txtPrice->text = FormatMoney(price);
  Show(boostedIcon, GameManager::IncomeBoostActive());
  Show(priceUI, true);
}

void CarCanvas::ShowWaitingProgress(float duration, std::function<void()> callBack) {
  StartBar(duration, std::move(callBack));
  if (!progressBar) return;
  progressBar->colour = kGreen;
  host()
      .tweens()
      .Color(progressBar->gameObject(), progressBar, &progressBar->colour, kRed, duration)
      .SetEase(Ease::Linear);
}

void CarCanvas::ShowParkedProgress(float duration, std::function<void()> callBack) {
  if (progressBar) progressBar->colour = kGreen;
  StartBar(duration, std::move(callBack));
}

void CarCanvas::StartBar(float duration, std::function<void()> callBack) {
  // One bar at a time: a bar started over a running one takes its place, and the old one
  // never calls back.
  CancelBar();
  Show(progressUI, true);
  if (!progressBar) return;
  progressBar->fillAmount = 0;
  host()
      .tweens()
      .Float(progressBar->gameObject(), progressBar, &progressBar->fillAmount, 1, duration)
      .SetEase(Ease::Linear)
      .OnComplete(std::move(callBack));
}

void CarCanvas::CancelBar() {
  if (progressBar) host().tweens().Kill(progressBar, false);
}

void CarCanvas::ResetUI() {
  CancelBar();
  if (progressBar) progressBar->colour = kGreen;
  for (GameObject* element : {orderUI, disabledUI, electricUI, gasUI, priceUI, progressUI, vipUI}) Show(element, false);
  if (priceUI) priceUI->SetLocalScale(glm::vec3(1));
}

void CarCanvas::ResetVip() {
  Show(vipUI, false);
  CancelBar();
  Show(progressUI, false);
}

void CarCanvas::AnimateOrder() { Punch(orderUI); }
void CarCanvas::AnimateDisabled() { Punch(disabledUI); }
void CarCanvas::AnimateElectric() { Punch(electricUI); }
void CarCanvas::AnimateGas() { Punch(gasUI); }

void CarCanvas::Punch(GameObject* element) {
  if (!element) return;
  TweenEngine& tweens = host().tweens();
  // A punch ends on the scale it started from; one started mid-punch would start from a
  // swollen scale and leave the element that size for good. Completing the running one
  // first puts the element back at rest, so repeated punches never drift.
  tweens.Kill(element, true);
  tweens.PunchScale(*element, kDemandPunchShare * element->localScale(), kDemandPunchSeconds, 1, 1)
      .SetEase(Ease::Linear);
}

}  // namespace parklot
