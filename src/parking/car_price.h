#pragma once
// What a car pays, the whole rule in one place: its template's park price, the area's share,
// what each demand adds, the VIP extra, the income boost's bonus and the tutorial's flat
// price. Pure: everything it depends on comes in, so a table can check it.

#include "parking/side.h"

namespace parklot::car_price {

inline constexpr int kDisabledIncrement = 10;
inline constexpr int kSideIncrement = 15;
inline constexpr int kRowIncrement = 20;
inline constexpr int kElectricIncrement = 35;
inline constexpr int kGasIncrement = 55;
inline constexpr float kTutorialPrice = 50;

struct Demands {
  bool disabled = false;
  bool electric = false;
  bool gas = false;
  bool showOrder = false;  // side and row count only when the order is shown
  Side side = Side::none;
  int row = -1;  // -1: no row asked for
  bool vip = false;
};

struct Conditions {
  float parkPrice = 0;
  int area = 0;  // index from 0; outside the run of areas it counts as the nearest one
  bool boostActive = false;
  int boostPercent = 0;
  int vipAdditionalPrice = 0;
  bool purchaseTutorialDone = true;
};

struct Price {
  float price = 0;
  float bonus = 0;  // the boost's part of `price`, taken back when the boost ends
};

int DisabledIncrement(bool disabled);
int ElectricIncrement(bool electric);
int GasIncrement(bool gas);
int OrderIncrement(bool show, Side side, int row);
int VipIncrement(bool vip, int vip_additional_price);

// The boost's bonus on a price, rounded as money is.
float BoostBonus(float price, int boost_percent);

Price PriceOf(const Demands& demands, const Conditions& conditions);

}  // namespace parklot::car_price
