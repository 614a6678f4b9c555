#pragma once
// The small display above one car: its demands, its price with the boost marker, the VIP
// badge with its claim button, and the one bar that counts down its wait or its parking.
// Each demand setter shows its demand and returns what it adds to the car's price, as
// parking/car_price reckons it.

#include "parking/side.h"
#include "platform/object.h"
#include "platform/ui.h"

#include <functional>
#include <memory>

namespace parklot {

class CarCanvas : public Component {
 public:
  static constexpr float kVipPriceScale = 1.4f;

  GameObject* progressUI = nullptr;
  Image* progressBar = nullptr;
  GameObject* orderUI = nullptr;
  GameObject* disabledUI = nullptr;
  GameObject* electricUI = nullptr;
  GameObject* gasUI = nullptr;
  GameObject* priceUI = nullptr;
  GameObject* vipUI = nullptr;
  Button* vipButton = nullptr;
  GameObject* boostedIcon = nullptr;
  Label* txtOrder = nullptr;
  Label* txtPrice = nullptr;

  int SetDisabled(bool isDisabled);
  int SetElectric(bool isElectric);
  int SetGas(bool needGas);
  // `row` is the place's 0-based id or -1 for no row; the text counts rows from 1.
  int SetOrder(bool show, Side side, int row);
  // Shows the VIP offer; a tap on the badge's button plays a rewarded advert and, once it
  // was watched, runs `onClaim`.
  int SetVip(bool isVip, std::function<void()> onClaim);
  void SetPrice(float price);

  // The waiting bar fills and turns from green to red; the parking bar fills and stays green.
  // `callBack` runs once when the bar is full, unless the bar is cancelled first.
  void ShowWaitingProgress(float duration, std::function<void()> callBack);
  void ShowParkedProgress(float duration, std::function<void()> callBack);

  // Both cancel a running bar without calling it back.
  void ResetUI();
  void ResetVip();

  void AnimateOrder();
  void AnimateDisabled();
  void AnimateElectric();
  void AnimateGas();

  // The VIP button's tap handler.
  void VIPRewardedClaim(std::function<void()> callback);

 private:
  std::function<void()> vip_claim_;
  void StartBar(float duration, std::function<void()> callBack);
  void CancelBar();
  void Punch(GameObject* element);

  // An advert may answer after this is gone; its answer checks this token first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace parklot
