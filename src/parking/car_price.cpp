#include "parking/car_price.h"

#include "state/game_manager.h"
#include "state/money_rounding.h"

#include <algorithm>

namespace parklot::car_price {
namespace {

float Round(float value) { return static_cast<float>(RoundMoney(value)); }

}  // namespace

int DisabledIncrement(bool disabled) { return disabled ? kDisabledIncrement : 0; }
int ElectricIncrement(bool electric) { return electric ? kElectricIncrement : 0; }
int GasIncrement(bool gas) { return gas ? kGasIncrement : 0; }

int OrderIncrement(bool show, Side side, int row) {
  if (!show) return 0;
  return (side != Side::none ? kSideIncrement : 0) + (row != -1 ? kRowIncrement : 0);
}

int VipIncrement(bool vip, int vip_additional_price) { return vip ? vip_additional_price : 0; }

float BoostBonus(float price, int boost_percent) {
  return Round(price * static_cast<float>(boost_percent) / 100.0f);
}

Price PriceOf(const Demands& demands, const Conditions& conditions) {
  // The tutorial's flat price holds no boost, so the boost's end has nothing to take back.
  if (!conditions.purchaseTutorialDone) return {kTutorialPrice, 0};
  // A stored area outside the run of areas prices as the nearest area.
  const int area = std::clamp(conditions.area, 0, GameManager::AreaCount - 1);
  // Single precision on purpose: it decides which way an exact half rounds.
  const float areaShare = static_cast<float>(area + 1) / 10.0f;
  float price = conditions.parkPrice + Round(conditions.parkPrice * areaShare);
  price += static_cast<float>(DisabledIncrement(demands.disabled));
  price += static_cast<float>(OrderIncrement(demands.showOrder, demands.side, demands.row));
  price += static_cast<float>(ElectricIncrement(demands.electric));
  price += static_cast<float>(GasIncrement(demands.gas));
  price += static_cast<float>(VipIncrement(demands.vip, conditions.vipAdditionalPrice));
  const float bonus = conditions.boostActive ? BoostBonus(price, conditions.boostPercent) : 0;
  return {price + bonus, bonus};
}

}  // namespace parklot::car_price
